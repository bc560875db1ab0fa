#include "sweep/class.h"

#include <algorithm>
#include <array>

#include "lattice/cellset.h"
#include "lattice/triangle.h"

namespace tri {

std::vector<Cell> class_list(const std::vector<Cell>& xy, Progress* progress) {
  CellSet set = make_set(xy);
  progress_total(progress, 2 * xy.size());
  std::array<int32_t, 3> count{0, 0, 0};
  for (size_t from = 0; from < xy.size(); from += kProgressStep) {
    progress_at(progress, from);
    for (size_t k = from, to = std::min(xy.size(), from + kProgressStep); k < to; ++k)
      if (in_triangle(around_mask(set, xy[k]))) ++count[size_t(color_class(xy[k]))];
  }
  // Fewest cells first, the lower class on a tie.
  int chosen = 0;
  for (int c = 1; c < 3; ++c)
    if (count[size_t(c)] < count[size_t(chosen)]) chosen = c;
  // A second pass instead of a list of all triangle cells.
  std::vector<Cell> out;
  out.reserve(size_t(count[size_t(chosen)]));
  for (size_t from = 0; from < xy.size(); from += kProgressStep) {
    progress_at(progress, xy.size() + from);
    for (size_t k = from, to = std::min(xy.size(), from + kProgressStep); k < to; ++k)
      if (color_class(xy[k]) == chosen && in_triangle(around_mask(set, xy[k]))) out.push_back(xy[k]);
  }
  return out;
}

}  // namespace tri
