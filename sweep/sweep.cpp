#include "sweep/sweep.h"

#include "lattice/cellset.h"
#include "lattice/triangle.h"
#include "sweep/lines.h"
#include "sweep/shuffle.h"

namespace tri {

namespace {

// The pass on a set kept as a table: lookups by cell.
void sweep_table(CellSet& set, const std::vector<Cell>& xy, std::vector<Cell>& out) {
  for (Cell p : xy)
    if (anchored(around_mask(set, p))) {
      out.push_back(p);
      erase(set, p);
    }
}

// The pass on a bitmap, in the sweep's own lines. The visits are in random
// order: the lines of a chunk of visits are fetched before the chunk is
// visited. A fetch is only a hint, so the deletions made in between change
// nothing.
void sweep_lines(Lines& g, const CellSet& set, const std::vector<Cell>& xy, std::vector<Cell>& out) {
  constexpr size_t chunk = 16;  // measured: longer chunks fetch no better
  size_t row[chunk], col[chunk];
  for (size_t i = 0; i < xy.size(); i += chunk) {
    size_t m = std::min(chunk, xy.size() - i);
    for (size_t k = 0; k < m; ++k) {
      grid_of(set, xy[i + k], row[k], col[k]);
      prefetch_lines(g, row[k], col[k]);
    }
    for (size_t k = 0; k < m; ++k)
      if (anchored(around_lines(g, row[k], col[k]))) {
        out.push_back(xy[i + k]);
        erase_at(g, row[k], col[k]);
      }
  }
}

}  // namespace

std::vector<Cell> sweep_list(std::vector<Cell>& xy) {
  CellSet set = make_set(xy);
  std::mt19937 gen(kSweepSeed);
  shuffle_cells(xy, gen);
  std::vector<Cell> out;
  if (!strided(set)) {
    sweep_table(set, xy, out);
    return out;
  }
  Lines g = make_lines(set);
  set.words = {};  // only the grid's geometry is needed from here on
  sweep_lines(g, set, xy, out);
  return out;
}

}  // namespace tri
