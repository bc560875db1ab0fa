#include "sweep/sweep.h"

#include "lattice/cellset.h"
#include "lattice/triangle.h"
#include "sweep/shuffle.h"

namespace tri {

std::vector<Cell> sweep_list(std::vector<Cell>& xy) {
  CellSet set = make_set(xy);
  std::mt19937 gen(kSweepSeed);
  shuffle_cells(xy, gen);
  std::vector<Cell> out;
  // The visits are in random order: the words of each visit's three rows
  // are fetched a chunk ahead. A fetch is only a hint, so the deletions
  // made in between change nothing.
  visit_members(set, xy, true, [&](size_t i, size_t b) {
    Cell p = xy[i];
    unsigned mask = b == kNone ? around_mask(set, p) : strided_mask(set.words, b, size_t(set.stride));
    if (anchored(mask)) {
      out.push_back(p);
      if (b == kNone)
        erase(set, p);
      else
        set.words[b >> 6] &= ~(uint64_t{1} << (b & 63));
    }
  });
  return out;
}

}  // namespace tri
