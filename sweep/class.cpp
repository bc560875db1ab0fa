#include "sweep/class.h"

#include <array>

#include "lattice/cellset.h"
#include "lattice/triangle.h"

namespace tri {

std::vector<Cell> class_list(const std::vector<Cell>& xy) {
  // The set reduced to its triangle cells: one bit per lookup, found for
  // all members at once in the set's own order.
  CellSet set = make_set(xy);
  keep_triangle_cells(set);
  auto kept = [&](size_t i, size_t b) { return b == kNone ? contains(set, xy[i]) : test_bit(set, b); };
  std::array<int32_t, 3> count{0, 0, 0};
  visit_members(set, xy, false, [&](size_t i, size_t b) { count[size_t(color_class(xy[i]))] += kept(i, b); });
  // Fewest cells first, the lower class on a tie.
  int chosen = 0;
  for (int c = 1; c < 3; ++c)
    if (count[size_t(c)] < count[size_t(chosen)]) chosen = c;
  // A second pass instead of a list of all triangle cells.
  std::vector<Cell> out;
  out.reserve(size_t(count[size_t(chosen)]));
  visit_members(set, xy, false, [&](size_t i, size_t b) {
    if (color_class(xy[i]) == chosen && kept(i, b)) out.push_back(xy[i]);
  });
  return out;
}

}  // namespace tri
