#include "sweep/class.h"

#include <array>

#include "lattice/cellset.h"
#include "lattice/triangle.h"

namespace tri {

std::vector<Cell> class_list(const std::vector<Cell>& xy, Progress* progress) {
  CellSet set = make_set(xy);
  progress_total(progress, 2 * xy.size());
  std::array<int32_t, 3> count{0, 0, 0};
  for (size_t k = 0; k < xy.size(); ++k) {
    if (k % 65536 == 0) progress_at(progress, k);
    Cell p = xy[k];
    if (in_triangle(around_mask(set, p))) ++count[size_t(color_class(p))];
  }
  // Fewest cells first, the lower class on a tie.
  int chosen = 0;
  for (int c = 1; c < 3; ++c)
    if (count[size_t(c)] < count[size_t(chosen)]) chosen = c;
  // A second pass instead of a list of all triangle cells.
  std::vector<Cell> out;
  out.reserve(size_t(count[size_t(chosen)]));
  for (size_t k = 0; k < xy.size(); ++k) {
    if (k % 65536 == 0) progress_at(progress, xy.size() + k);
    Cell p = xy[k];
    if (color_class(p) == chosen && in_triangle(around_mask(set, p))) out.push_back(p);
  }
  return out;
}

}  // namespace tri
