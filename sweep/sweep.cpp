#include "sweep/sweep.h"

#include <algorithm>
#include <atomic>

#include "lattice/cellset.h"
#include "lattice/parts.h"
#include "lattice/triangle.h"
#include "sweep/lines.h"
#include "sweep/shuffle.h"
#include "sweep/windows.h"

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

// A place of the sweep's copy kept in a cell's two words, so that the list
// can hold places while it is shuffled and swept.
inline Cell packed(uint64_t q) { return Cell{int32_t(uint32_t(q)), int32_t(uint32_t(q >> 32))}; }
inline uint64_t unpacked(Cell c) { return uint64_t(uint32_t(c.x)) | uint64_t(uint32_t(c.y)) << 32; }

// The pass on a bitmap, in the sweep's own lines, over a list of places.
// The visits are in random order: the lines of each visit are fetched a
// fixed number of visits ahead, keeping that many fetches in flight. A
// fetch is only a hint, so the deletions made in between change nothing.
// A visit takes no branch on the cells: whether it deletes is as likely as
// not, and a branch on it would miss about every other visit.
size_t sweep_lines(Lines& g, std::vector<Cell>& at, Progress* progress) {
  size_t out = 0, n = at.size();
  constexpr size_t kAhead = 32;
  for (size_t i = 0; i < std::min(n, kAhead); ++i) prefetch_spot(g, unpacked(at[i]));
  for (size_t i = 0; i < n; ++i) {
    if (i % kProgressStep == 0) progress_at(progress, i);
    Cell p = at[i];
    uint64_t q = unpacked(p);
    if (i + kAhead < n) prefetch_spot(g, unpacked(at[i + kAhead]));
    unsigned del = anchors_spot(g, q);
    at[out] = p;
    out += del;
    erase_spot_if(g, q, del);
  }
  return out;
}

}  // namespace

std::vector<Cell> sweep_list(std::vector<Cell>& xy, Progress* progress, unsigned threads) {
  CellSet set = make_layout(xy, threads);
  progress_total(progress, xy.size());
  Twister gen = make_twister(kSweepSeed);
  if (!strided(set)) {
    shuffle_on_threads(xy, gen, threads);
    xy.resize(sweep_table(set, xy, progress));
    return std::move(xy);
  }
  // The sweep's copy holds the bits, the set only its geometry, so that the
  // bits are held once. Every cell becomes its place,
  // in the list's own storage, as its bit is set: the shuffle moves the
  // places as it would the cells, and the deleted ones become cells again
  // at the end. The bits are set as in the set's own build: in runs on the
  // threads, atomically, the words of a chunk fetched first.
  Lines g = blank_lines(size_t(set.stride), set.grid);
  const unsigned parts = parts_for(xy.size(), threads);
  in_parts(xy.size(), parts, [&](size_t from, size_t to) {
    constexpr size_t chunk = 64;
    uint64_t at[chunk];
    for (size_t i = from; i < to; i += chunk) {
      size_t m = std::min(chunk, to - i);
      for (size_t k = 0; k < m; ++k) {
        size_t row, col;
        grid_of(set, xy[i + k], row, col);
        at[k] = spot_of(g, row, col);
        __builtin_prefetch(&g.rows[size_t(at[k] >> 5)], 1);
      }
      set_bits(g.rows.data(), at, m, parts > 1);
      for (size_t k = 0; k < m; ++k) xy[i + k] = packed(at[k]);
    }
  });
  shuffle_on_threads(xy, gen, threads);
  xy.resize(sweep_lines(g, xy, progress));
  in_parts(xy.size(), parts_for(xy.size(), threads), [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      size_t row, col;
      grid_of_spot(g, unpacked(xy[i]), row, col);
      xy[i] = grid_cell(set, row, col);
    }
  });
  return std::move(xy);
}

}  // namespace tri
