#include "lattice/cellset.h"

#include <algorithm>
#include <limits>

namespace tri {

namespace {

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

void table_insert(CellSet& s, Cell c) {
  size_t i = add_tile(s, c.x >> 3, c.y >> 3);
  s.words[i] |= uint64_t{1} << (((c.y & 7) << 3) | (c.x & 7));
}

}  // namespace

CellSet make_set(const std::vector<Cell>& cells) {
  CellSet s;
  if (cells.empty()) {
    make_table(s, 1);
    return s;
  }
  int32_t x0 = std::numeric_limits<int32_t>::max(), x1 = std::numeric_limits<int32_t>::min();
  int32_t y0 = x0, y1 = x1;
  for (Cell c : cells) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  uint64_t stride = uint64_t(int64_t(x1) - x0 + 3), rows = uint64_t(int64_t(y1) - y0 + 3);
  if (stride <= (32 * uint64_t(cells.size()) + 65536) / rows) {
    s.direct = true;
    s.x0 = int64_t(x0) - 1, s.y0 = int64_t(y0) - 1, s.stride = stride, s.rows = rows;
    const int64_t w = int64_t(stride), steps[6] = {-1, -w, 1 - w, 1, w, w - 1};
    std::copy(steps, steps + 6, s.step);
    s.words.assign(size_t((stride * rows + 63) / 64), 0);
    for (Cell c : cells) {
      size_t b = size_t(uint64_t(c.y - s.y0) * stride + uint64_t(c.x - s.x0));
      s.words[b >> 6] |= uint64_t{1} << (b & 63);
    }
    return s;
  }
  make_table(s, cells.size() / 4 + 1);
  for (Cell c : cells) table_insert(s, c);
  return s;
}

unsigned around_mask_slow(const CellSet& s, Cell p) {
  if (s.direct) {
    unsigned m = 0;
    for (int d = 0; d < 6; ++d) {
      Cell q;
      if (around(p, d, q) && contains(s, q)) m |= 1u << d;
    }
    return m;
  }
  int64_t tx = p.x >> 3, ty = p.y >> 3;
  size_t home = tile_index(s, tx, ty);
  uint64_t w = home == kNone ? 0 : s.words[home];
  unsigned lx = unsigned(p.x & 7), ly = unsigned(p.y & 7);
  if (lx - 1 < 6 && ly - 1 < 6) {  // all six neighbours share p's tile
    unsigned b = ly * 8 + lx;
    return unsigned((w >> (b - 1)) & 1) | unsigned((w >> (b - 8)) & 1) << 1 | unsigned((w >> (b - 7)) & 1) << 2 |
           unsigned((w >> (b + 1)) & 1) << 3 | unsigned((w >> (b + 8)) & 1) << 4 | unsigned((w >> (b + 7)) & 1) << 5;
  }
  // On the rim of its tile: the neighbours lie in at most three other
  // tiles, looked up once each.
  int64_t seen_x[3], seen_y[3];
  uint64_t seen_w[3];
  int seen = 0;
  unsigned m = 0;
  for (int d = 0; d < 6; ++d) {
    Cell q;
    if (!around(p, d, q)) continue;
    int64_t qx = q.x >> 3, qy = q.y >> 3;
    uint64_t word = w;
    if (qx != tx || qy != ty) {
      int k = 0;
      while (k < seen && (seen_x[k] != qx || seen_y[k] != qy)) ++k;
      if (k == seen) {
        size_t i = tile_index(s, qx, qy);
        seen_x[k] = qx, seen_y[k] = qy, seen_w[k] = i == kNone ? 0 : s.words[i];
        ++seen;
      }
      word = seen_w[k];
    }
    m |= unsigned((word >> (((q.y & 7) << 3) | (q.x & 7))) & 1) << d;
  }
  return m;
}

int32_t rank_cells(CellSet& s) {
  s.base.resize(s.words.size());
  int32_t total = 0;
  for (size_t i = 0; i < s.words.size(); ++i) {
    s.base[i] = total;
    total += popcount64(s.words[i]);
  }
  return total;
}

}  // namespace tri
