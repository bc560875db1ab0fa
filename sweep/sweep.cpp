#include "sweep/sweep.h"

#include "lattice/cellset.h"
#include "lattice/triangle.h"
#include "sweep/lines.h"
#include "sweep/shuffle.h"

namespace tri {

namespace {

// Both passes write the deleted cells over the visited ones, at the front
// of xy: the k-th deletion happens at a visit k or later, so nothing unread
// is overwritten, and the answer needs no memory of its own. They return
// the number of deletions.

// The pass on a set kept as a table: lookups by cell.
size_t sweep_table(CellSet& set, std::vector<Cell>& xy, Progress* progress) {
  size_t out = 0;
  for (size_t i = 0; i < xy.size(); ++i) {
    if (i % kProgressStep == 0) progress_at(progress, i);
    Cell p = xy[i];
    if (anchored(around_mask(set, p))) {
      xy[out++] = p;
      erase(set, p);
    }
  }
  return out;
}

// The pass on a bitmap, in the sweep's own lines. The visits are in random
// order: the lines of each visit are fetched a fixed number of visits
// ahead, keeping that many fetches in flight. A fetch is only a hint, so
// the deletions made in between change nothing.
size_t sweep_lines(Lines& g, const CellSet& set, std::vector<Cell>& xy, Progress* progress) {
  size_t out = 0, n = xy.size();
  constexpr size_t kAhead = 32;
  size_t row[kAhead], col[kAhead];
  auto fetch = [&](size_t i) {
    size_t k = i % kAhead;
    grid_of(set, xy[i], row[k], col[k]);
    prefetch_lines(g, row[k], col[k]);
  };
  for (size_t i = 0; i < std::min(n, kAhead); ++i) fetch(i);
  for (size_t i = 0; i < n; ++i) {
    if (i % kProgressStep == 0) progress_at(progress, i);
    size_t k = i % kAhead, r = row[k], c = col[k];
    Cell p = xy[i];
    if (i + kAhead < n) fetch(i + kAhead);
    if (anchored(around_lines(g, r, c))) {
      xy[out++] = p;
      erase_at(g, r, c);
    }
  }
  return out;
}

}  // namespace

std::vector<Cell> sweep_list(std::vector<Cell>& xy, Progress* progress, unsigned threads) {
  CellSet set = make_set(xy, threads);
  std::mt19937 gen(kSweepSeed);
  shuffle_cells(xy, gen);
  progress_total(progress, xy.size());
  size_t deleted;
  if (strided(set)) {
    Lines g = make_lines(set);
    set.words = {};  // only the grid's geometry is needed from here on
    deleted = sweep_lines(g, set, xy, progress);
  } else {
    deleted = sweep_table(set, xy, progress);
  }
  xy.resize(deleted);
  return std::move(xy);
}

}  // namespace tri
