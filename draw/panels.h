// Splitting the cells into panels when their bounding box is mostly empty.
// An axis is cut at its wide gaps (at least kMinGap cells and a sixteenth of
// its extent) when together they are more than half of it, at most kMaxCuts
// times, widest first; every block of the grid that holds cells is a panel.
// O(D) expected time for D distinct cells, plus sorting the distinct values
// of each coordinate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lattice/cellset.h"

namespace tri {

inline constexpr int64_t kMinGap = 32;
inline constexpr int kMaxCuts = 7;

struct Panel {
  int col = 0, row = 0;         // in the grid: columns by x from the left, rows by y from the top
  int64_t lo = 0, hi = 0;       // the least and greatest 2x + y of its cells (plane x in half units)
  int32_t bottom = 0, top = 0;  // the least and greatest y of its cells
  int32_t x0 = 0, x1 = 0;       // the least and greatest x of its cells
  size_t cells = 0;
};

struct Panels {
  std::vector<int32_t> xcut, ycut;  // an interval starts at each cut but the first
  int cols = 1, rows = 1;
  std::vector<int> at;  // cols * rows, the panel of each grid block or -1
  std::vector<Panel> list;
};

// The cut points of one axis from its distinct values, ascending.
std::vector<int32_t> cut_axis(const std::vector<int32_t>& sorted);

Panels make_panels(const CellSet& set);

// The grid block of c: at most kMaxCuts + 1 steps on each axis.
inline size_t block_of(const Panels& p, Cell c) {
  int i = 0, j = 0;
  while (i + 1 < p.cols && c.x >= p.xcut[size_t(i) + 1]) ++i;
  while (j + 1 < p.rows && c.y >= p.ycut[size_t(j) + 1]) ++j;
  return size_t((p.rows - 1 - j) * p.cols + i);
}

// The panel of a member c.
inline int panel_of(const Panels& p, Cell c) { return p.at[block_of(p, c)]; }

}  // namespace tri
