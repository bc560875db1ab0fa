// The sweep's own copy of a strided cell set, laid out so that a cell and
// its six neighbours mostly share one cache line: each 64-byte line holds
// 16 rows of 32 cells, where the set's row-by-row bitmap spreads them over
// three lines. In random order a visit then costs one fetch from memory
// for 82 % of the cells (those inside their line) and two to four for the
// rest. Filled by the caller, cell by cell; the bits cost the same as the
// set's.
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

// A copy with no member of a grid of rows of stride bits, bits in all, to
// be filled by the caller.
Lines blank_lines(size_t stride, size_t bits);

// A place in the copy: the bit 32 * (16 * line + row in line) + column in
// line, which a visit decodes with shifts alone. The cells of a pass are
// turned into places once, on the threads, so that the pass itself finds
// no cell's box.
inline uint64_t spot_of(const Lines& g, size_t row, size_t col) {
  return 32 * (16 * ((row >> 4) * g.per_band + (col >> 5)) + (row & 15)) + (col & 31);
}

// The grid row and column of a place.
inline void grid_of_spot(const Lines& g, uint64_t q, size_t& row, size_t& col) {
  size_t word = size_t(q >> 5), line = word >> 4;
  row = (line / g.per_band) * 16 + (word & 15), col = (line % g.per_band) * 32 + size_t(q & 31);
}

// The places one row up or down, or one column left or right.
inline uint64_t spot_up(const Lines& g, uint64_t q) {
  return (q >> 5) & 15 ? q - 32 : q - 32 * (16 * g.per_band - 15);
}
inline uint64_t spot_down(const Lines& g, uint64_t q) {
  return ((q >> 5) & 15) != 15 ? q + 32 : q + 32 * (16 * g.per_band - 15);
}
inline uint64_t spot_left(uint64_t q) { return q & 31 ? q - 1 : q - 32 * 16 + 31; }
inline uint64_t spot_right(uint64_t q) { return (q & 31) != 31 ? q + 1 : q + 32 * 16 - 31; }

inline bool bit_at(const Lines& g, uint64_t q) { return (g.rows[size_t(q >> 5)] >> (q & 31)) & 1; }

// Fetches the lines that around_spot will read.
[[gnu::always_inline]] inline void prefetch_spot(const Lines& g, uint64_t q) {
  size_t word = size_t(q >> 5);
  unsigned r = unsigned(word & 15), c = unsigned(q & 31);
  __builtin_prefetch(&g.rows[word]);
  if (r - 1 < 14 && c - 1 < 30) return;
  // On the rim of its line: the lines of the neighbours across it.
  if (r == 0) __builtin_prefetch(&g.rows[size_t(spot_up(g, q) >> 5)]);
  if (r == 15) __builtin_prefetch(&g.rows[size_t(spot_down(g, q) >> 5)]);
  if (c == 0) __builtin_prefetch(&g.rows[size_t(spot_left(q) >> 5)]);
  if (c == 31) __builtin_prefetch(&g.rows[size_t(spot_right(q) >> 5)]);
  if (r == 0 && c == 31) __builtin_prefetch(&g.rows[size_t(spot_right(spot_up(g, q)) >> 5)]);
  if (r == 15 && c == 0) __builtin_prefetch(&g.rows[size_t(spot_left(spot_down(g, q)) >> 5)]);
}

// Bit d set when the neighbour of the member at place q in direction d is
// a member, as around_mask on the set.
[[gnu::always_inline]] inline unsigned around_spot(const Lines& g, uint64_t q) {
  size_t word = size_t(q >> 5);
  unsigned r = unsigned(word & 15), c = unsigned(q & 31);
  if (r - 1 < 14 && c - 1 < 30) {
    const uint32_t* w = &g.rows[word];
    uint32_t up = w[-1], at = w[0], down = w[1];
    return ((at >> (c - 1)) & 1) | ((up >> c) & 1) << 1 | ((up >> (c + 1)) & 1) << 2 | ((at >> (c + 1)) & 1) << 3 |
           ((down >> c) & 1) << 4 | ((down >> (c - 1)) & 1) << 5;
  }
  uint64_t up = spot_up(g, q), down = spot_down(g, q);
  return unsigned(bit_at(g, spot_left(q))) | unsigned(bit_at(g, up)) << 1 | unsigned(bit_at(g, spot_right(up))) << 2 |
         unsigned(bit_at(g, spot_right(q))) << 3 | unsigned(bit_at(g, down)) << 4 |
         unsigned(bit_at(g, spot_left(down))) << 5;
}

inline void erase_spot(Lines& g, uint64_t q) { g.rows[size_t(q >> 5)] &= ~(uint32_t{1} << (q & 31)); }

}  // namespace tri
