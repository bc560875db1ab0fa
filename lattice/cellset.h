// CellSet: a set of distinct cells. Members live in tiles of 8 x 8 cells,
// one 64-bit word per tile, so a cell and most of its neighbours share a
// word. Tiles are addressed directly over their bounding box when that box
// is small (dense instances), otherwise through a flat open-addressing table
// keyed by the tile (scattered instances), with linear probing and a full
// 64-bit mix of the key.
//
// Cost: contains / insert / erase O(1) expected; around_mask reads one word
// for most cells; building from n cells is O(n). Memory: 8 bytes per tile
// (direct) or about 32 bytes per tile (table), plus 4 bytes per tile once
// ranked.
//
// Ranking numbers the members 0..D-1 (slot_of), which lets callers keep
// per-cell arrays instead of maps. No caller depends on the order of slots.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lattice/cell.h"

struct CellSet {
  bool direct = true;
  int64_t tx0 = 0, ty0 = 0;     // direct: the lowest tile of the box
  uint64_t tw = 0, th = 0;      // direct: the box size in tiles
  std::vector<uint64_t> keys;   // table: the tile of each slot, kFree if none
  std::vector<uint64_t> words;  // member bits of each tile: bit 8 * ly + lx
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

// The word of tile (tx, ty), or kNone.
inline size_t word_index(const CellSet& s, int64_t tx, int64_t ty) {
  if (s.direct) {
    uint64_t ix = uint64_t(tx - s.tx0), iy = uint64_t(ty - s.ty0);
    if (ix >= s.tw || iy >= s.th) return kNone;
    return size_t(iy * s.tw + ix);
  }
  uint64_t key = tile_key(tx, ty);
  size_t i = size_t(mix64(key) & s.cap_mask);
  for (;;) {
    uint64_t k = s.keys[i];
    if (k == key) return i;
    if (k == kFree) return kNone;
    i = size_t((i + 1) & s.cap_mask);
  }
}

inline int bit_of(Cell c) { return ((c.y & 7) << 3) | (c.x & 7); }

inline bool contains(const CellSet& s, Cell c) {
  size_t i = word_index(s, c.x >> 3, c.y >> 3);
  return i != kNone && ((s.words[i] >> bit_of(c)) & 1);
}

CellSet make_set(const std::vector<Cell>& cells);
CellSet make_empty_set(size_t hint);
void insert(CellSet& s, Cell c);

inline void erase(CellSet& s, Cell c) {
  size_t i = word_index(s, c.x >> 3, c.y >> 3);
  if (i != kNone) s.words[i] &= ~(uint64_t{1} << bit_of(c));
}

// Bit d set when around(p, d) exists and is a member.
inline unsigned around_mask(const CellSet& s, Cell p) {
  unsigned lx = unsigned(p.x & 7), ly = unsigned(p.y & 7);
  if (lx - 1 < 6 && ly - 1 < 6) {  // all six neighbours share p's tile
    size_t i = word_index(s, p.x >> 3, p.y >> 3);
    if (i == kNone) return 0;
    uint64_t w = s.words[i];
    unsigned b = ly * 8 + lx;
    return unsigned((w >> (b - 1)) & 1) | unsigned((w >> (b - 8)) & 1) << 1 |
           unsigned((w >> (b - 7)) & 1) << 2 | unsigned((w >> (b + 1)) & 1) << 3 |
           unsigned((w >> (b + 8)) & 1) << 4 | unsigned((w >> (b + 7)) & 1) << 5;
  }
  unsigned m = 0;
  for (int d = 0; d < 6; ++d) {
    Cell q;
    if (around(p, d, q) && contains(s, q)) m |= 1u << d;
  }
  return m;
}

// True when p with its neighbours in directions d and (d + 1) % 6 is a
// triangle of the set, for some d.
inline bool in_triangle(unsigned mask) { return (mask & ((mask >> 1) | (mask << 5))) & 63; }

// Numbers the members 0..D-1 and returns D. The set must not change after.
int32_t rank_cells(CellSet& s);

// The number of member c after rank_cells, or -1 when c is not a member.
inline int32_t slot_of(const CellSet& s, Cell c) {
  size_t i = word_index(s, c.x >> 3, c.y >> 3);
  if (i == kNone) return -1;
  uint64_t w = s.words[i];
  int b = bit_of(c);
  if (!((w >> b) & 1)) return -1;
  return s.base[i] + std::popcount(w & ((uint64_t{1} << b) - 1));
}

inline int32_t around_slot(const CellSet& s, Cell p, int d) {
  Cell q;
  return around(p, d, q) ? slot_of(s, q) : -1;
}

// Calls f(cell) for every member, in no particular order.
template <class F>
void for_each_cell(const CellSet& s, F&& f) {
  for (size_t i = 0; i < s.words.size(); ++i) {
    uint64_t w = s.words[i];
    if (!w) continue;
    int64_t tx, ty;
    if (s.direct) {
      tx = s.tx0 + int64_t(i % s.tw);
      ty = s.ty0 + int64_t(i / s.tw);
    } else {
      tx = int64_t(s.keys[i] >> 32) - (int64_t{1} << 28);
      ty = int64_t(s.keys[i] & 0xffffffffu) - (int64_t{1} << 28);
    }
    while (w) {
      int b = std::countr_zero(w);
      w &= w - 1;
      f(Cell{int32_t(tx * 8 + (b & 7)), int32_t(ty * 8 + (b >> 3))});
    }
  }
}
