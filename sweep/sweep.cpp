#include "sweep/sweep.h"

#include <algorithm>

#include "lattice/cellset.h"
#include "lattice/triangle.h"
#include "sweep/shuffle.h"

namespace tri {

std::vector<Cell> sweep_list(std::vector<Cell>& xy, Progress* progress) {
  CellSet set = make_set(xy);
  std::mt19937 gen(kSweepSeed);
  shuffle_cells(xy, gen);
  progress_total(progress, xy.size());
  std::vector<Cell> out;
  constexpr size_t kAhead = 16;  // the visits are in random order
  for (size_t from = 0; from < xy.size(); from += kProgressStep) {
    progress_at(progress, from);
    for (size_t k = from, to = std::min(xy.size(), from + kProgressStep); k < to; ++k) {
      if (k + kAhead < xy.size()) prefetch_around(set, xy[k + kAhead]);
      Cell p = xy[k];
      if (anchored(around_mask(set, p))) {
        out.push_back(p);
        erase(set, p);
      }
    }
  }
  return out;
}

}  // namespace tri
