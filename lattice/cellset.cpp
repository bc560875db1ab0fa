#include "lattice/cellset.h"

#include <algorithm>
#include <limits>

namespace {

size_t add_tile(CellSet& s, int64_t tx, int64_t ty);

void grow(CellSet& s, size_t capacity) {
  std::vector<uint64_t> keys(capacity, kFree), words(capacity, 0);
  uint64_t mask = capacity - 1;
  for (size_t i = 0; i < s.keys.size(); ++i) {
    if (s.keys[i] == kFree) continue;
    size_t j = size_t(mix64(s.keys[i]) & mask);
    while (keys[j] != kFree) j = size_t((j + 1) & mask);
    keys[j] = s.keys[i];
    words[j] = s.words[i];
  }
  s.keys.swap(keys);
  s.words.swap(words);
  s.cap_mask = mask;
}

size_t add_tile(CellSet& s, int64_t tx, int64_t ty) {
  uint64_t key = tile_key(tx, ty);
  size_t i = size_t(mix64(key) & s.cap_mask);
  for (;;) {
    uint64_t k = s.keys[i];
    if (k == key) return i;
    if (k == kFree) break;
    i = size_t((i + 1) & s.cap_mask);
  }
  if (2 * (s.tiles + 1) > s.keys.size()) {  // keep the load at most one half
    grow(s, s.keys.size() * 2);
    return add_tile(s, tx, ty);
  }
  s.keys[i] = key;
  ++s.tiles;
  return i;
}

void make_table(CellSet& s, size_t hint) {
  size_t capacity = 16;
  while (capacity < 2 * hint) capacity *= 2;
  s.direct = false;
  s.keys.assign(capacity, kFree);
  s.words.assign(capacity, 0);
  s.cap_mask = capacity - 1;
  s.tiles = 0;
}

// Moves a directly addressed set into a table, for an insert outside its box.
void to_table(CellSet& s) {
  CellSet t;
  make_table(t, s.words.size());
  for (size_t i = 0; i < s.words.size(); ++i) {
    if (!s.words[i]) continue;
    size_t j = add_tile(t, s.tx0 + int64_t(i % s.tw), s.ty0 + int64_t(i / s.tw));
    t.words[j] = s.words[i];
  }
  s = std::move(t);
}

}  // namespace

CellSet make_empty_set(size_t hint) {
  CellSet s;
  make_table(s, hint / 8 + 1);
  return s;
}

CellSet make_set(const std::vector<Cell>& cells) {
  CellSet s;
  if (cells.empty()) return s;
  int32_t x0 = std::numeric_limits<int32_t>::max(), x1 = std::numeric_limits<int32_t>::min();
  int32_t y0 = x0, y1 = x1;
  for (Cell c : cells) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  int64_t tx0 = x0 >> 3, ty0 = y0 >> 3;
  uint64_t tw = uint64_t((x1 >> 3) - tx0 + 1), th = uint64_t((y1 >> 3) - ty0 + 1);
  // Direct addressing when the box costs at most about 4 bytes per cell.
  if (tw <= (cells.size() / 2 + 1024) / th) {
    s.direct = true;
    s.tx0 = tx0, s.ty0 = ty0, s.tw = tw, s.th = th;
    s.words.assign(size_t(tw * th), 0);
    for (Cell c : cells) s.words[size_t(uint64_t((c.y >> 3) - ty0) * tw + uint64_t((c.x >> 3) - tx0))] |= uint64_t{1} << bit_of(c);
    return s;
  }
  make_table(s, cells.size() / 4 + 1);
  int64_t last_tx = std::numeric_limits<int64_t>::min(), last_ty = 0;
  size_t last = 0;
  for (Cell c : cells) {
    int64_t tx = c.x >> 3, ty = c.y >> 3;
    if (tx != last_tx || ty != last_ty) {
      last = add_tile(s, tx, ty);
      last_tx = tx, last_ty = ty;
    }
    s.words[last] |= uint64_t{1} << bit_of(c);
  }
  return s;
}

void insert(CellSet& s, Cell c) {
  int64_t tx = c.x >> 3, ty = c.y >> 3;
  size_t i = word_index(s, tx, ty);
  if (i == kNone) {
    if (s.direct) {
      if (s.words.empty()) {  // the first member of an empty set
        s.tx0 = tx, s.ty0 = ty, s.tw = 1, s.th = 1;
        s.words.assign(1, 0);
        i = 0;
      } else {
        to_table(s);
        i = add_tile(s, tx, ty);
      }
    } else {
      i = add_tile(s, tx, ty);
    }
  }
  s.words[i] |= uint64_t{1} << bit_of(c);
}

int32_t rank_cells(CellSet& s) {
  s.base.resize(s.words.size());
  int32_t total = 0;
  for (size_t i = 0; i < s.words.size(); ++i) {
    s.base[i] = total;
    total += std::popcount(s.words[i]);
  }
  return total;
}
