// CellSet: a set of distinct cells, as bits in 64-bit words, in one of three
// layouts chosen when it is built:
// - direct: a bitmap over the bounding box, row by row, with a blank border
//   of one cell, when the box costs at most 32 bits per cell (dense
//   instances). A neighbour is a fixed offset from the cell's bit.
// - boxes: a few such bitmaps, one per far-apart cluster, stacked in one
//   array with one row length, so that a neighbour is the same fixed offset
//   as in a single bitmap; a cell's box is found in a table of 16 x 16
//   coarse squares over the boxes' span (a scan of the few bounds where
//   two boxes share a square).
// - table: tiles of 8 x 8 cells, one word each, in a flat open-addressing
//   table keyed by the tile with a full 64-bit mix of the key and linear
//   probing (scattered instances), sized once from an estimate of the
//   tiles. A cell and most of its neighbours share a word.
//
// The set is built once from a list of cells and only shrinks after.
//
// Cost: contains / erase O(1) expected; around_mask a few bit tests;
// building from n cells is O(n). Memory: at most 4 bytes per cell (direct,
// boxes) or about 26 bytes per tile (table), plus 4 bytes per word once
// ranked. Large bitmaps sit on huge pages, which random lookups need.
//
// Ranking numbers the members 0..D-1 (slot_of), which lets callers keep
// per-cell arrays instead of maps. No caller depends on the order of slots.
//
// Stable for library users: make_set, contains, erase, around_mask,
// rank_cells, slot_of, for_each_cell; the fields and the bit-level
// functions are the layout's and may change.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lattice/cell.h"
#include "lattice/pages.h"
#include "text/cpu.h"

namespace tri {

// One bitmap of the boxes layout.
struct Box {
  int64_t x0, y0;       // the corner, border included
  uint64_t cols, rows;  // the size, border included; cols at most the stride
  size_t first;         // the bit of the corner
  size_t row;           // the row of the corner: first / stride
};

inline constexpr uint8_t kNoBox = 255, kManyBoxes = 254;

constexpr std::array<uint8_t, 256> no_picks() {
  std::array<uint8_t, 256> a{};
  for (uint8_t& p : a) p = kNoBox;
  return a;
}

struct CellSet {
  bool direct = true;
  int64_t x0 = 0, y0 = 0;       // direct: the corner of the box, border included
  uint64_t stride = 0, rows = 0;  // direct: the box size, border included; boxes: the row length
  int64_t step[6] = {};           // direct, boxes: the bit offset of each direction
  size_t grid = 0;                // direct, boxes: the bits of the bitmaps, borders included
  std::vector<Box> boxes;       // boxes: the bitmaps in the order of their bits
  int64_t gx0 = 0, gy0 = 0;     // boxes: the corner of the coarse squares
  int gsx = 0, gsy = 0;         // boxes: a coarse square's side, as a shift
  std::array<uint8_t, 256> pick = no_picks();  // boxes: per coarse square the box it meets, kNoBox or kManyBoxes
  std::vector<uint64_t> keys;   // table: the tile of each slot, kFree if none
  big_vector<uint64_t> words;   // the bitmaps; table: each tile, bit 8 * ly + lx
  size_t cap = 0;               // table: the number of slots
  size_t tiles = 0;             // table: slots in use
  std::vector<int32_t> base;    // after rank_cells: members in earlier words
};

// Whether a member's neighbour in direction d is step[d] bits away (direct
// and boxes), so that neighbours need no lookup of their own.
inline bool strided(const CellSet& s) { return s.direct || !s.boxes.empty(); }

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

// The home slot of a key in a table of cap slots: the mix scaled to the
// capacity, which need not be a power of two.
inline size_t home_slot(uint64_t key, size_t cap) {
  __extension__ using wide = unsigned __int128;
  return size_t((wide(mix64(key)) * cap) >> 64);
}

// The word of tile (tx, ty) of a table, or kNone.
inline size_t tile_index(const CellSet& s, int64_t tx, int64_t ty) {
  uint64_t key = tile_key(tx, ty);
  size_t i = home_slot(key, s.cap);
  for (;;) {
    uint64_t k = s.keys[i];
    if (k == key) return i;
    if (k == kFree) return kNone;
    if (++i == s.cap) i = 0;
  }
}

// The pick of the coarse square of c: the only box that may hold c,
// kNoBox when none may, kManyBoxes when the boxes must be scanned. The
// pick is loaded, not branched on, so a list in random order costs no
// missed branch.
[[gnu::always_inline]] inline uint8_t box_pick(const CellSet& s, Cell c) {
  uint64_t qx = uint64_t(c.x - s.gx0) >> s.gsx, qy = uint64_t(c.y - s.gy0) >> s.gsy;
  return (qx | qy) < 16 ? s.pick[qy * 16 + qx] : kNoBox;
}

// The bit of c in the boxes layout, border included, or kNone, by a scan
// of every box without a branch: the boxes are disjoint, so at most one
// adds its bit plus 1.
inline size_t box_bit_scan(const CellSet& s, Cell c) {
  size_t sum = 0;
  for (const Box& k : s.boxes) {
    uint64_t ix = uint64_t(c.x - k.x0), iy = uint64_t(c.y - k.y0);
    uint64_t in = uint64_t(ix < k.cols) & uint64_t(iy < k.rows);
    sum += size_t(0 - in) & (k.first + size_t(iy * s.stride + ix) + 1);
  }
  return sum - 1;
}

// The bit of c in the boxes layout, border included, or kNone.
[[gnu::always_inline]] inline size_t box_bit(const CellSet& s, Cell c) {
  uint8_t p = box_pick(s, c);
  if (p >= kManyBoxes) [[unlikely]]
    return p == kNoBox ? kNone : box_bit_scan(s, c);
  const Box& k = s.boxes[p];
  uint64_t ix = uint64_t(c.x - k.x0), iy = uint64_t(c.y - k.y0);
  return ix < k.cols && iy < k.rows ? k.first + size_t(iy * s.stride + ix) : kNone;
}

// The bit of c: its word times 64 plus its place in the word, or kNone.
// Always inlined: loops over a list call it at every step.
[[gnu::always_inline]] inline size_t bit_index(const CellSet& s, Cell c) {
  if (s.direct) {
    uint64_t ix = uint64_t(c.x - s.x0), iy = uint64_t(c.y - s.y0);
    if (ix >= s.stride || iy >= s.rows) return kNone;
    return size_t(iy * s.stride + ix);
  }
  if (!s.boxes.empty()) return box_bit(s, c);
  size_t i = tile_index(s, c.x >> 3, c.y >> 3);
  return i == kNone ? kNone : i * 64 + size_t(((c.y & 7) << 3) | (c.x & 7));
}

// bit_index for a list whose cells mostly lie in the box of the cell
// before, as in the set's own order: that box, numbered by hint, is tried
// first, which a branch predicts. In a scattered list the branch misses:
// bit_index is the faster there.
[[gnu::always_inline]] inline size_t bit_near(const CellSet& s, Cell c, size_t& hint) {
  if (!s.direct && !s.boxes.empty()) {
    const Box& k = s.boxes[hint];
    uint64_t ix = uint64_t(c.x - k.x0), iy = uint64_t(c.y - k.y0);
    if (ix < k.cols && iy < k.rows) [[likely]]
      return k.first + size_t(iy * s.stride + ix);
    uint8_t p = box_pick(s, c);
    if (p < kManyBoxes) hint = p;
  }
  return bit_index(s, c);
}

// Sets bits at[0..m) of an array of words W. Bits next to each other in
// the list often share a word (a list in raster order): each run of one
// word is set at once, atomically when threads share the words.
template <class W>
inline void set_bits(W* words, const uint64_t* at, size_t m, bool shared) {
  constexpr unsigned kBits = 8 * sizeof(W);
  for (size_t k = 0; k < m;) {
    size_t i = size_t(at[k] / kBits);
    W run = 0;
    for (; k < m && at[k] / kBits == i; ++k) run = W(run | W(1) << (at[k] % kBits));
    if (shared)
      std::atomic_ref<W>(words[i]).fetch_or(run, std::memory_order_relaxed);
    else
      words[i] = W(words[i] | run);
  }
}

inline bool test_bit(const CellSet& s, size_t b) { return (s.words[b >> 6] >> (b & 63)) & 1; }

inline bool contains(const CellSet& s, Cell c) {
  size_t b = bit_index(s, c);
  return b != kNone && test_bit(s, b);
}

// Builds the set of the cells, on up to that many threads for long lists.
CellSet make_set(const std::vector<Cell>& cells, unsigned threads = 1);

// The layout make_set chooses, and when it is strided only its geometry:
// no words, for a caller that keeps the bits in a copy of its own. A table
// is built in full.
CellSet make_layout(const std::vector<Cell>& cells, unsigned threads = 1);

// Sets the bits of the cells in a strided layout that make_layout gave
// for them: make_set without finding the layout again. For a list not
// scattered: in a scattered list each lookup would miss a branch.
void fill_layout(CellSet& s, const std::vector<Cell>& cells, unsigned threads = 1);

// make_set, but for a scattered list in a strided layout make_layout:
// the set's words are empty then.
CellSet make_set_in_order(const std::vector<Cell>& cells, unsigned threads = 1);

// Whether consecutive cells of the list mostly lie in different cache
// lines of the set (its layout alone will do), judged from the first few
// thousand: where a pass in list order would wait on memory at every
// step.
bool scattered(const CellSet& s, const std::vector<Cell>& cells);

// The table layout of the cells, sized for the given number of tiles; it
// grows when there are more.
CellSet make_table_set(const std::vector<Cell>& cells, size_t tiles);

inline void erase(CellSet& s, Cell c) {
  size_t b = bit_index(s, c);
  if (b != kNone) s.words[b >> 6] &= ~(uint64_t{1} << (b & 63));
}

// For tables, and for cells on or outside the border of a bitmap.
unsigned around_mask_slow(const CellSet& s, Cell p);

// The six neighbour bits of bit b of a bitmap laid out as a strided set's
// words, bit d for direction d; b must lie inside the blank border.
template <class Words>
inline unsigned strided_mask(const Words& w, size_t b, size_t stride) {
  auto bit = [&](size_t k) { return unsigned(w[k >> 6] >> (k & 63)) & 1u; };
  return bit(b - 1) | bit(b - stride) << 1 | bit(b - stride + 1) << 2 | bit(b + 1) << 3 | bit(b + stride) << 4 |
         bit(b + stride - 1) << 5;
}

// The bit of p when p lies inside the blank border of its bitmap (where
// every neighbour has a bit), or kNone.
inline size_t inner_bit(const CellSet& s, Cell p) {
  if (s.direct) {
    uint64_t ix = uint64_t(p.x - s.x0), iy = uint64_t(p.y - s.y0);
    if (ix - 1 >= s.stride - 2 || iy - 1 >= s.rows - 2) return kNone;
    return size_t(iy * s.stride + ix);
  }
  uint8_t pick = box_pick(s, p);
  if (pick >= kManyBoxes) [[unlikely]] {
    if (pick == kNoBox) return kNone;
    size_t sum = 0;  // as in box_bit_scan
    for (const Box& k : s.boxes) {
      uint64_t ix = uint64_t(p.x - k.x0), iy = uint64_t(p.y - k.y0);
      uint64_t in = uint64_t(ix - 1 < k.cols - 2) & uint64_t(iy - 1 < k.rows - 2);
      sum += size_t(0 - in) & (k.first + size_t(iy * s.stride + ix) + 1);
    }
    return sum - 1;
  }
  const Box& k = s.boxes[pick];
  uint64_t ix = uint64_t(p.x - k.x0), iy = uint64_t(p.y - k.y0);
  return ix - 1 < k.cols - 2 && iy - 1 < k.rows - 2 ? k.first + size_t(iy * s.stride + ix) : kNone;
}

// Bit d set when around(p, d) exists and is a member.
inline unsigned around_mask(const CellSet& s, Cell p) {
  // Inside a bitmap every neighbour has a bit: the border is blank, and a
  // step off the 32-bit range lands on the border.
  size_t b = inner_bit(s, p);
  if (b == kNone) return around_mask_slow(s, p);
  return strided_mask(s.words, b, size_t(s.stride));
}

// Fetches the words that around_mask(s, p) will read, ahead of a visit in
// random order.
// Always inlined: a function made only of prefetches counts as free of
// effects, and a call to it would be dropped.
[[gnu::always_inline]] inline void prefetch_around(const CellSet& s, Cell p) {
  if (!strided(s)) return;
  size_t b = inner_bit(s, p);
  if (b == kNone) return;
  __builtin_prefetch(&s.words[b >> 6]);
  __builtin_prefetch(&s.words[(b - s.stride) >> 6]);
  __builtin_prefetch(&s.words[(b + s.stride) >> 6]);
}

// Fetches the word that contains(s, p) will read.
[[gnu::always_inline]] inline void prefetch_cell(const CellSet& s, Cell p) {
  if (!strided(s)) return;
  size_t b = bit_index(s, p);
  if (b != kNone) __builtin_prefetch(&s.words[b >> 6]);
}

// Calls f(i, b) for every position i of a list of members, in order, with b
// the bit of cells[i] when the set is strided and kNone otherwise. In a
// list in random order every lookup misses the caches: the bits of a chunk
// are found first and their words fetched (with the rows above and below
// when rows is set), then the chunk is visited.
template <class F>
void visit_members(const CellSet& s, const std::vector<Cell>& cells, bool rows, F&& f) {
  constexpr size_t chunk = 16;
  size_t at[chunk];
  bool fetch = strided(s);
  for (size_t i = 0; i < cells.size(); i += chunk) {
    size_t m = std::min(chunk, cells.size() - i);
    for (size_t k = 0; k < m; ++k) {
      at[k] = fetch ? bit_index(s, cells[i + k]) : kNone;
      if (at[k] == kNone) continue;
      __builtin_prefetch(&s.words[at[k] >> 6]);
      if (rows) {
        __builtin_prefetch(&s.words[(at[k] - s.stride) >> 6]);
        __builtin_prefetch(&s.words[(at[k] + s.stride) >> 6]);
      }
    }
    for (size_t k = 0; k < m; ++k) f(i + k, at[k]);
  }
}

// The row and column of member p in a strided set, its bit being
// row * stride + col (the boxes are stacked row after row).
inline void grid_of(const CellSet& s, Cell p, size_t& row, size_t& col) {
  if (s.direct) {
    row = size_t(p.y - s.y0), col = size_t(p.x - s.x0);
    return;
  }
  uint8_t pick = box_pick(s, p);
  if (pick < kManyBoxes) {
    const Box& k = s.boxes[pick];
    row = k.row + size_t(p.y - k.y0), col = size_t(p.x - k.x0);
    return;
  }
  size_t r = 0, c = 0;  // as in box_bit_scan: only p's box adds
  for (const Box& k : s.boxes) {
    uint64_t ix = uint64_t(p.x - k.x0), iy = uint64_t(p.y - k.y0);
    size_t in = size_t(0) - size_t((ix < k.cols) & (iy < k.rows));
    r += in & (k.row + size_t(iy)), c += in & size_t(ix);
  }
  row = r, col = c;
}

// The cell at row and column of a strided set's grid: grid_of undone.
inline Cell grid_cell(const CellSet& s, size_t row, size_t col) {
  if (s.direct) return Cell{int32_t(s.x0 + int64_t(col)), int32_t(s.y0 + int64_t(row))};
  size_t k = 0;
  while (k + 1 < s.boxes.size() && s.boxes[k + 1].row <= row) ++k;
  const Box& b = s.boxes[k];
  return Cell{int32_t(b.x0 + int64_t(col)), int32_t(b.y0 + int64_t(row - b.row))};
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
  if (strided(s)) return rank_at(s, size_t(int64_t(bit_index(s, p)) + s.step[d]));
  Cell q;
  around(p, d, q);
  return member_slot(s, q);
}

inline int32_t around_slot(const CellSet& s, Cell p, int d) {
  Cell q;
  return around(p, d, q) ? slot_of(s, q) : -1;
}

// The box that holds bit b of a boxes layout.
inline const Box& box_at(const CellSet& s, size_t b) {
  size_t k = 0;
  while (k + 1 < s.boxes.size() && s.boxes[k + 1].first <= b) ++k;
  return s.boxes[k];
}

// The member whose bit is b.
inline Cell cell_at(const CellSet& s, size_t b) {
  if (s.direct) return Cell{int32_t(s.x0 + int64_t(b % s.stride)), int32_t(s.y0 + int64_t(b / s.stride))};
  if (!s.boxes.empty()) {
    const Box& k = box_at(s, b);
    size_t at = b - k.first;
    return Cell{int32_t(k.x0 + int64_t(at % s.stride)), int32_t(k.y0 + int64_t(at / s.stride))};
  }
  uint64_t key = s.keys[b >> 6];
  int64_t tx = int64_t(key >> 32) - (int64_t{1} << 28), ty = int64_t(key & 0xffffffffu) - (int64_t{1} << 28);
  return Cell{int32_t(tx * 8 + int64_t(b & 7)), int32_t(ty * 8 + int64_t((b >> 3) & 7))};
}

// The bit of the neighbour in direction d of the member at bit b, when that
// neighbour is a member too.
inline size_t step_bit(const CellSet& s, size_t b, int d) {
  if (strided(s)) return size_t(int64_t(b) + s.step[d]);
  Cell q;
  around(cell_at(s, b), d, q);
  return bit_index(s, q);
}

// around_mask of the member at bit b.
inline unsigned around_mask_at(const CellSet& s, size_t b) {
  if (!strided(s)) return around_mask_slow(s, cell_at(s, b));
  return strided_mask(s.words, b, size_t(s.stride));
}

// Calls f(cell) for every bit set in words, a bitmap laid out as s.words:
// by rows (y, then x) of each bitmap when strided, in no particular order
// otherwise.
template <class Words, class F>
void for_each_bit(const CellSet& s, const Words& words, F&& f) {
  if (!strided(s)) {
    for (size_t i = 0; i < words.size(); ++i)
      for (uint64_t w = words[i]; w; w &= w - 1) f(cell_at(s, i * 64 + size_t(std::countr_zero(w))));
    return;
  }
  // The rows are followed as the bits come, without a division per bit.
  const Box one{s.x0, s.y0, s.stride, s.rows, 0, 0};
  const Box* box = s.direct ? &one : s.boxes.data();
  const Box* last = s.direct ? &one : &s.boxes.back();
  size_t row = 0, end = size_t(s.stride);
  int64_t y = box->y0;
  for (size_t i = 0; i < words.size(); ++i)
    for (uint64_t w = words[i]; w; w &= w - 1) {
      size_t b = i * 64 + size_t(std::countr_zero(w));
      while (b >= end) {
        row = end, end += size_t(s.stride), ++y;
        if (box != last && row >= box[1].first) ++box, y = box->y0;
      }
      f(Cell{int32_t(box->x0 + int64_t(b - row)), int32_t(y)});
    }
}

// Calls f(cell) for every member, in the order of for_each_bit.
template <class F>
void for_each_cell(const CellSet& s, F&& f) {
  for_each_bit(s, s.words, f);
}

}  // namespace tri
