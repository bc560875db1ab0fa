// CellSet: a set of distinct cells, as bits in 64-bit words, in one of two
// layouts chosen when it is built:
// - direct: a bitmap over the bounding box, row by row, with a blank border
//   of one cell, when the box costs at most 32 bits per cell (dense
//   instances). A neighbour is a fixed offset from the cell's bit.
// - table: tiles of 8 x 8 cells, one word each, in a flat open-addressing
//   table keyed by the tile with a full 64-bit mix of the key and linear
//   probing (scattered instances). A cell and most of its neighbours share a
//   word.
//
// The set is built once from a list of cells and only shrinks after.
//
// Cost: contains / erase O(1) expected; around_mask a few bit tests;
// building from n cells is O(n). Memory: at most 4 bytes per cell (direct)
// or about 32 bytes per tile (table), plus 4 bytes per word once ranked.
//
// Ranking numbers the members 0..D-1 (slot_of), which lets callers keep
// per-cell arrays instead of maps. No caller depends on the order of slots.
//
// Stable for library users: make_set, contains, erase, around_mask,
// rank_cells, slot_of, for_each_cell; the fields and the bit-level
// functions are the layout's and may change.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lattice/cell.h"
#include "text/cpu.h"

namespace tri {

struct CellSet {
  bool direct = true;
  int64_t x0 = 0, y0 = 0;       // direct: the corner of the box, border included
  uint64_t stride = 0, rows = 0;  // direct: the box size, border included
  int64_t step[6] = {};           // direct: the bit offset of each direction
  std::vector<uint64_t> keys;   // table: the tile of each slot, kFree if none
  std::vector<uint64_t> words;  // direct: the bitmap; table: each tile, bit 8 * ly + lx
  uint64_t cap_mask = 0;        // table: capacity - 1
  size_t tiles = 0;             // table: slots in use
  std::vector<int32_t> base;    // after rank_cells: members in earlier words
};

inline constexpr uint64_t kFree = ~uint64_t{0};
inline constexpr size_t kNone = ~size_t{0};

inline uint64_t tile_key(int64_t tx, int64_t ty) {
  // Tiles span [-2^28, 2^28) on each axis; the offset keeps kFree unused.
  return (uint64_t(tx + (int64_t{1} << 28)) << 32) | uint64_t(ty + (int64_t{1} << 28));
}

inline uint64_t mix64(uint64_t k) {
  k ^= k >> 31;
  k *= 0x7fb5d329728ea185ull;
  k ^= k >> 27;
  k *= 0x81dadef4bc2dd44dull;
  k ^= k >> 33;
  return k;
}

// The word of tile (tx, ty) of a table, or kNone.
inline size_t tile_index(const CellSet& s, int64_t tx, int64_t ty) {
  uint64_t key = tile_key(tx, ty);
  size_t i = size_t(mix64(key) & s.cap_mask);
  for (;;) {
    uint64_t k = s.keys[i];
    if (k == key) return i;
    if (k == kFree) return kNone;
    i = size_t((i + 1) & s.cap_mask);
  }
}

// The bit of c: its word times 64 plus its place in the word, or kNone.
inline size_t bit_index(const CellSet& s, Cell c) {
  if (s.direct) {
    uint64_t ix = uint64_t(c.x - s.x0), iy = uint64_t(c.y - s.y0);
    if (ix >= s.stride || iy >= s.rows) return kNone;
    return size_t(iy * s.stride + ix);
  }
  size_t i = tile_index(s, c.x >> 3, c.y >> 3);
  return i == kNone ? kNone : i * 64 + size_t(((c.y & 7) << 3) | (c.x & 7));
}

inline bool test_bit(const CellSet& s, size_t b) { return (s.words[b >> 6] >> (b & 63)) & 1; }

inline bool contains(const CellSet& s, Cell c) {
  size_t b = bit_index(s, c);
  return b != kNone && test_bit(s, b);
}

CellSet make_set(const std::vector<Cell>& cells);

inline void erase(CellSet& s, Cell c) {
  size_t b = bit_index(s, c);
  if (b != kNone) s.words[b >> 6] &= ~(uint64_t{1} << (b & 63));
}

// For tables, and for cells on or outside the border of a bitmap.
unsigned around_mask_slow(const CellSet& s, Cell p);

// Bit d set when around(p, d) exists and is a member.
inline unsigned around_mask(const CellSet& s, Cell p) {
  uint64_t ix = uint64_t(p.x - s.x0), iy = uint64_t(p.y - s.y0);
  if (!s.direct || ix - 1 >= s.stride - 2 || iy - 1 >= s.rows - 2) return around_mask_slow(s, p);
  // Inside the box every neighbour has a bit: the border is blank, and a
  // step off the 32-bit range lands on the border.
  size_t w = s.stride, b = size_t(iy * w + ix);
  return unsigned(test_bit(s, b - 1)) | unsigned(test_bit(s, b - w)) << 1 | unsigned(test_bit(s, b - w + 1)) << 2 |
         unsigned(test_bit(s, b + 1)) << 3 | unsigned(test_bit(s, b + w)) << 4 | unsigned(test_bit(s, b + w - 1)) << 5;
}

// Fetches the words that around_mask(s, p) will read, ahead of a visit in
// random order.
inline void prefetch_around(const CellSet& s, Cell p) {
  if (!s.direct) return;
  uint64_t ix = uint64_t(p.x - s.x0), iy = uint64_t(p.y - s.y0);
  if (ix >= s.stride || iy - 1 >= s.rows - 2) return;
  size_t b = size_t(iy * s.stride + ix);
  __builtin_prefetch(&s.words[b >> 6]);
  __builtin_prefetch(&s.words[(b - s.stride) >> 6]);
  __builtin_prefetch(&s.words[(b + s.stride) >> 6]);
}

// Numbers the members 0..D-1 and returns D. The set must not change after.
int32_t rank_cells(CellSet& s);

// The rank of the member whose bit is b.
inline size_t rank_at(const CellSet& s, size_t b) {
  return size_t(s.base[b >> 6]) + size_t(popcount64(s.words[b >> 6] & ((uint64_t{1} << (b & 63)) - 1)));
}

// The number of member c after rank_cells, or -1 when c is not a member.
inline int32_t slot_of(const CellSet& s, Cell c) {
  size_t b = bit_index(s, c);
  return b != kNone && test_bit(s, b) ? int32_t(rank_at(s, b)) : -1;
}

// slot_of for a cell known to be a member.
inline size_t member_slot(const CellSet& s, Cell c) { return rank_at(s, bit_index(s, c)); }

// slot_of(around(p, d)) for a member p whose neighbour in direction d is a
// member too. A bitmap's members lie inside its blank border, so there the
// neighbour's bit is a fixed offset away.
inline size_t present_slot(const CellSet& s, Cell p, int d) {
  if (s.direct) return rank_at(s, size_t(int64_t(bit_index(s, p)) + s.step[d]));
  Cell q;
  around(p, d, q);
  return member_slot(s, q);
}

inline int32_t around_slot(const CellSet& s, Cell p, int d) {
  Cell q;
  return around(p, d, q) ? slot_of(s, q) : -1;
}

// The member whose bit is b.
inline Cell cell_at(const CellSet& s, size_t b) {
  if (s.direct) return Cell{int32_t(s.x0 + int64_t(b % s.stride)), int32_t(s.y0 + int64_t(b / s.stride))};
  uint64_t key = s.keys[b >> 6];
  int64_t tx = int64_t(key >> 32) - (int64_t{1} << 28), ty = int64_t(key & 0xffffffffu) - (int64_t{1} << 28);
  return Cell{int32_t(tx * 8 + int64_t(b & 7)), int32_t(ty * 8 + int64_t((b >> 3) & 7))};
}

// The bit of the neighbour in direction d of the member at bit b, when that
// neighbour is a member too.
inline size_t step_bit(const CellSet& s, size_t b, int d) {
  if (s.direct) return size_t(int64_t(b) + s.step[d]);
  Cell q;
  around(cell_at(s, b), d, q);
  return bit_index(s, q);
}

// around_mask of the member at bit b.
inline unsigned around_mask_at(const CellSet& s, size_t b) {
  if (!s.direct) return around_mask_slow(s, cell_at(s, b));
  size_t w = s.stride;
  return unsigned(test_bit(s, b - 1)) | unsigned(test_bit(s, b - w)) << 1 | unsigned(test_bit(s, b - w + 1)) << 2 |
         unsigned(test_bit(s, b + 1)) << 3 | unsigned(test_bit(s, b + w)) << 4 | unsigned(test_bit(s, b + w - 1)) << 5;
}

// Calls f(cell) for every bit set in words, a bitmap laid out as s.words:
// by rows (y, then x) when direct, in no particular order otherwise.
template <class F>
void for_each_bit(const CellSet& s, const std::vector<uint64_t>& words, F&& f) {
  for (size_t i = 0; i < words.size(); ++i) {
    uint64_t w = words[i];
    while (w) {
      size_t b = size_t(std::countr_zero(w));
      w &= w - 1;
      f(cell_at(s, i * 64 + b));
    }
  }
}

// Calls f(cell) for every member, in the order of for_each_bit.
template <class F>
void for_each_cell(const CellSet& s, F&& f) {
  for_each_bit(s, s.words, f);
}

}  // namespace tri
