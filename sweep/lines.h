// The sweep's own copy of a strided cell set, laid out so that a cell and
// the four neighbours of its anchored triangles mostly share one cache
// line: each 64-byte line holds 16 rows of 32 cells, where the set's
// row-by-row bitmap spreads them over three lines. In random order a visit
// then costs one fetch from memory for 82 % of the cells (those inside
// their line) and two or three for the rest; it takes four bit tests and
// no branch. Filled by the caller, cell by cell; the bits cost the same as
// the set's.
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

// The places one row up or down, or one column left or right. Without a
// branch: in random order a branch on the rim of a line would miss often.
inline uint64_t spot_up(const Lines& g, uint64_t q) {
  uint64_t rim = ((q >> 5) & 15) == 0;
  return q - 32 - rim * 32 * (16 * g.per_band - 16);
}
inline uint64_t spot_down(const Lines& g, uint64_t q) {
  uint64_t rim = ((q >> 5) & 15) == 15;
  return q + 32 + rim * 32 * (16 * g.per_band - 16);
}
inline uint64_t spot_left(uint64_t q) { return q - 1 - uint64_t((q & 31) == 0) * (32 * 16 - 32); }
inline uint64_t spot_right(uint64_t q) { return q + 1 + uint64_t((q & 31) == 31) * (32 * 16 - 32); }

inline unsigned bit_at(const Lines& g, uint64_t q) { return unsigned(g.rows[size_t(q >> 5)] >> (q & 31)) & 1u; }

// Fetches the lines that anchors_spot will read: the place's own, and the
// one across the rim beside it and above or below it (the place's own
// again when it is not on that rim).
[[gnu::always_inline]] inline void prefetch_spot(const Lines& g, uint64_t q) {
  unsigned r = unsigned(q >> 5) & 15, c = unsigned(q) & 31;
  uint64_t across = c == 0 ? spot_left(q) : c == 31 ? spot_right(q) : q;
  uint64_t over = r == 0 ? spot_up(g, q) : r == 15 ? spot_down(g, q) : q;
  __builtin_prefetch(&g.rows[size_t(q >> 5)]);
  __builtin_prefetch(&g.rows[size_t(across >> 5)]);
  __builtin_prefetch(&g.rows[size_t(over >> 5)]);
}

// Whether the member at place q anchors a triangle: its neighbours in
// directions 0 and 1, or in 3 and 4, are members. 1 or 0, without a branch.
[[gnu::always_inline]] inline unsigned anchors_spot(const Lines& g, uint64_t q) {
  unsigned left = bit_at(g, spot_left(q)), up = bit_at(g, spot_up(g, q));
  unsigned right = bit_at(g, spot_right(q)), down = bit_at(g, spot_down(g, q));
  return (left & up) | (right & down);
}

// Clears the bit at place q when del is 1, and stores the word either way.
inline void erase_spot_if(Lines& g, uint64_t q, unsigned del) {
  g.rows[size_t(q >> 5)] &= ~(uint32_t(del) << (q & 31));
}

}  // namespace tri
