// The sweep's own copy of a strided cell set, laid out so that a cell and
// its six neighbours mostly share one cache line: each 64-byte line holds
// 16 rows of 32 cells, where the set's row-by-row bitmap spreads them over
// three lines. In random order a visit then costs one fetch from memory
// for 82 % of the cells (those inside their line) and two to four for the
// rest. Built from the set in its own order, O(bits / 32); the bits cost
// the same as the set's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lattice/cellset.h"
#include "lattice/pages.h"

namespace tri {

struct Lines {
  big_vector<uint32_t> rows;  // line l, row r of it: rows[16 * l + r]
  size_t per_band = 0;        // lines across one band of 16 rows
};

// The copy of a strided set.
Lines make_lines(const CellSet& s);

// Where the cell at (row, col) of the set's grid lies: the first row word
// of its line, and its row and column within the line.
struct Spot {
  size_t base;
  unsigned r, c;
};

inline Spot spot_of(const Lines& g, size_t row, size_t col) {
  return Spot{16 * ((row >> 4) * g.per_band + (col >> 5)), unsigned(row & 15), unsigned(col & 31)};
}

inline bool bit_at(const Lines& g, size_t row, size_t col) {
  Spot s = spot_of(g, row, col);
  return (g.rows[s.base + s.r] >> s.c) & 1;
}

// Fetches the lines that around_lines will read.
[[gnu::always_inline]] inline void prefetch_lines(const Lines& g, size_t row, size_t col) {
  Spot s = spot_of(g, row, col);
  __builtin_prefetch(&g.rows[s.base]);
  if (s.r - 1 < 14 && s.c - 1 < 30) return;
  // On the rim of its line: the lines of the neighbours across it.
  if (s.r == 0) __builtin_prefetch(&g.rows[spot_of(g, row - 1, col).base]);
  if (s.r == 15) __builtin_prefetch(&g.rows[spot_of(g, row + 1, col).base]);
  if (s.c == 0) __builtin_prefetch(&g.rows[spot_of(g, row, col - 1).base]);
  if (s.c == 31) __builtin_prefetch(&g.rows[spot_of(g, row, col + 1).base]);
  if (s.r == 0 && s.c == 31) __builtin_prefetch(&g.rows[spot_of(g, row - 1, col + 1).base]);
  if (s.r == 15 && s.c == 0) __builtin_prefetch(&g.rows[spot_of(g, row + 1, col - 1).base]);
}

// Bit d set when the neighbour of the member at (row, col) in direction d
// is a member, as around_mask on the set.
[[gnu::always_inline]] inline unsigned around_lines(const Lines& g, size_t row, size_t col) {
  Spot s = spot_of(g, row, col);
  if (s.r - 1 < 14 && s.c - 1 < 30) {
    const uint32_t* w = &g.rows[s.base + s.r];
    uint32_t up = w[-1], at = w[0], down = w[1];
    unsigned c = s.c;
    return ((at >> (c - 1)) & 1) | ((up >> c) & 1) << 1 | ((up >> (c + 1)) & 1) << 2 | ((at >> (c + 1)) & 1) << 3 |
           ((down >> c) & 1) << 4 | ((down >> (c - 1)) & 1) << 5;
  }
  return unsigned(bit_at(g, row, col - 1)) | unsigned(bit_at(g, row - 1, col)) << 1 |
         unsigned(bit_at(g, row - 1, col + 1)) << 2 | unsigned(bit_at(g, row, col + 1)) << 3 |
         unsigned(bit_at(g, row + 1, col)) << 4 | unsigned(bit_at(g, row + 1, col - 1)) << 5;
}

inline void erase_at(Lines& g, size_t row, size_t col) {
  Spot s = spot_of(g, row, col);
  g.rows[s.base + s.r] &= ~(uint32_t{1} << s.c);
}

}  // namespace tri
