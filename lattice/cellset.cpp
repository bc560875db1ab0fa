#include "lattice/cellset.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

#include "lattice/parts.h"

namespace tri {

namespace {

// The slots for t tiles: a load of about five eighths, where linear
// probing stays short, and the fewest bytes a tile above that.
size_t slots_for(size_t t) { return std::max<size_t>(16, t + t / 2 + t / 8); }

void grow(CellSet& s, size_t capacity) {
  std::vector<uint64_t> keys(capacity, kFree);
  big_vector<uint64_t> words(capacity, 0);
  for (size_t i = 0; i < s.keys.size(); ++i) {
    if (s.keys[i] == kFree) continue;
    size_t j = home_slot(s.keys[i], capacity);
    while (keys[j] != kFree)
      if (++j == capacity) j = 0;
    keys[j] = s.keys[i];
    words[j] = s.words[i];
  }
  s.keys.swap(keys);
  s.words.swap(words);
  s.cap = capacity;
}

size_t add_tile(CellSet& s, int64_t tx, int64_t ty) {
  uint64_t key = tile_key(tx, ty);
  size_t i = home_slot(key, s.cap);
  for (;;) {
    uint64_t k = s.keys[i];
    if (k == key) return i;
    if (k == kFree) break;
    if (++i == s.cap) i = 0;
  }
  if (8 * (s.tiles + 1) > 7 * s.cap) {  // more tiles than estimated: keep the load at most 7/8
    grow(s, slots_for(2 * s.tiles));
    return add_tile(s, tx, ty);
  }
  s.keys[i] = key;
  ++s.tiles;
  return i;
}

void make_table(CellSet& s, size_t tiles) {
  s.direct = false;
  s.boxes.clear();
  s.pick = no_picks();
  s.cap = slots_for(tiles);
  s.keys.assign(s.cap, kFree);
  s.words.assign(s.cap, 0);
  s.tiles = 0;
}

void table_insert(CellSet& s, Cell c) {
  size_t i = add_tile(s, c.x >> 3, c.y >> 3);
  s.words[i] |= uint64_t{1} << (((c.y & 7) << 3) | (c.x & 7));
}

// The number of distinct tiles of the cells, within a few percent: the
// longest run of leading zeros of the mixed keys in each of 4096 buckets
// (the estimate of Flajolet and others), with a count of the empty buckets
// for few tiles. One pass, 4 KB.
size_t estimate_tiles(const std::vector<Cell>& cells) {
  constexpr int kBits = 12;
  constexpr size_t m = size_t{1} << kBits;
  std::vector<uint8_t> rank(m, 0);
  uint64_t last = kFree;
  for (Cell c : cells) {
    uint64_t key = tile_key(c.x >> 3, c.y >> 3);
    if (key == last) continue;  // neighbours in the list mostly share a tile
    last = key;
    uint64_t h = mix64(key), rest = h << kBits;
    uint8_t r = uint8_t(rest ? std::countl_zero(rest) + 1 : 64 - kBits + 1);
    uint8_t& at = rank[size_t(h >> (64 - kBits))];
    at = std::max(at, r);
  }
  double sum = 0;
  size_t empty = 0;
  for (uint8_t r : rank) sum += std::ldexp(1.0, -int(r)), empty += r == 0;
  double md = double(m), est = 0.7213 / (1 + 1.079 / md) * md * md / sum;
  if (est <= 2.5 * md && empty) est = md * std::log(md / double(empty));
  return size_t(est) + 1;
}

}  // namespace

CellSet make_table_set(const std::vector<Cell>& cells, size_t tiles) {
  CellSet s;
  make_table(s, tiles);
  for (Cell c : cells) table_insert(s, c);
  return s;
}

namespace {

// The cells' bounds.
struct Bounds {
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
};

void widen(Bounds& b, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  b.x0 = std::min(b.x0, x0), b.y0 = std::min(b.y0, y0);
  b.x1 = std::max(b.x1, x1), b.y1 = std::max(b.y1, y1);
}

// Whether two bounds, each with its blank border, share a cell.
bool touch(const Bounds& a, const Bounds& b) {
  return a.x0 - 1 <= b.x1 + 1 && b.x0 - 1 <= a.x1 + 1 && a.y0 - 1 <= b.y1 + 1 && b.y0 - 1 <= a.y1 + 1;
}

inline constexpr size_t kMaxBoxes = 16;      // where two share a square, a box is found by a scan
inline constexpr size_t kMaxCoarse = 4096;   // coarse squares a clustering may hold

// Merges bounds until no two bordered bounds meet: a member of one box must
// not lie on another's blank border.
void merge_touching(std::vector<Bounds>& v) {
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < v.size() && !merged; ++i)
      for (size_t j = i + 1; j < v.size() && !merged; ++j)
        if (touch(v[i], v[j])) {
          widen(v[i], v[j].x0, v[j].y0, v[j].x1, v[j].y1);
          v.erase(v.begin() + std::ptrdiff_t(j));
          merged = true;
        }
  }
}

// The bounds of the clusters of every step-th cell: the cells fall into
// coarse squares 2^shift on a side, and squares that touch form a cluster.
// Empty when the cells occupy too many squares or form too many clusters
// to be worth a bitmap each. One small table.
std::vector<Bounds> square_clusters(const std::vector<Cell>& cells, size_t step, int shift) {
  struct Square {
    uint64_t key = kFree;
    Bounds b;
  };
  std::vector<Square> table(2 * kMaxCoarse);
  const uint64_t mask = table.size() - 1;
  size_t used = 0;
  auto slot = [&](int64_t sx, int64_t sy, bool add) -> Square* {
    uint64_t key = tile_key(sx, sy);
    for (size_t i = size_t(mix64(key) & mask);; i = size_t((i + 1) & mask)) {
      if (table[i].key == key) return &table[i];
      if (table[i].key != kFree) continue;
      if (!add || ++used > kMaxCoarse) return nullptr;
      table[i].key = key;
      return &table[i];
    }
  };
  Square* last = nullptr;
  uint64_t last_key = kFree;
  for (size_t i = 0; i < cells.size(); i += step) {
    Cell c = cells[i];
    uint64_t key = tile_key(c.x >> shift, c.y >> shift);
    if (key != last_key) {  // neighbours in the list mostly share a square
      last = slot(c.x >> shift, c.y >> shift, true);
      if (!last) return {};
      last_key = key;
    }
    widen(last->b, c.x, c.y, c.x, c.y);
  }
  // The squares that touch, cluster by cluster, with an explicit stack.
  std::vector<Bounds> out;
  std::vector<Square*> stack;
  std::vector<char> done(table.size(), 0);
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].key == kFree || done[i]) continue;
    Bounds b;
    done[i] = 1;
    stack.push_back(&table[i]);
    while (!stack.empty()) {
      Square* q = stack.back();
      stack.pop_back();
      widen(b, q->b.x0, q->b.y0, q->b.x1, q->b.y1);
      int64_t sx = int64_t(q->key >> 32) - (int64_t{1} << 28), sy = int64_t(q->key & 0xffffffffu) - (int64_t{1} << 28);
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) {
          Square* r = slot(sx + dx, sy + dy, false);
          if (r && !done[size_t(r - table.data())]) done[size_t(r - table.data())] = 1, stack.push_back(r);
        }
    }
    out.push_back(b);
    if (out.size() > 4 * kMaxBoxes) return {};
  }
  merge_touching(out);
  if (out.size() > kMaxBoxes) return {};
  return out;
}

// The coarse squares' shift for n cells: about sqrt(n) on a side.
int square_shift(size_t n) {
  int shift = 4;
  while (shift < 27 && (uint64_t{1} << (2 * shift)) < n) ++shift;
  return shift;
}

// Sets every cell's bit, given where it lies (bit(cell, hint), each part
// with a hint of its own for bit_near); false when a cell lies in no
// bitmap. The writes are random in a list in random order: the bits of a
// chunk are found first and their words fetched, then set. On several
// threads, each takes a run of the list and sets its bits atomically.
template <class Bit>
bool fill(CellSet& s, const std::vector<Cell>& cells, Bit bit, unsigned threads, bool write) {
  unsigned t = parts_for(cells.size(), threads);
  std::atomic<bool> inside{true};
  in_parts(cells.size(), t, [&](size_t from, size_t to) {
    constexpr size_t chunk = 64;
    uint64_t at[chunk];
    size_t hint = 0;
    for (size_t i = from; i < to; i += chunk) {
      size_t m = std::min(chunk, to - i);
      bool all = true;
      for (size_t k = 0; k < m; ++k) {
        size_t b = bit(cells[i + k], hint);
        at[k] = b;
        all &= b != kNone;
        if (write && b != kNone) __builtin_prefetch(&s.words[b >> 6], 1);
      }
      if (!all || !inside.load(std::memory_order_relaxed)) {
        inside.store(false, std::memory_order_relaxed);
        return;
      }
      if (write) set_bits(s.words.data(), at, m, t > 1);
    }
  });
  return inside.load();
}

// What build makes: the set; the layout alone; the set when the list is
// not scattered and else the layout alone.
enum Mode { kBits, kLayout, kBitsInOrder };

void set_steps(CellSet& s) {
  const int64_t w = int64_t(s.stride), steps[6] = {-1, -w, 1 - w, 1, w, w - 1};
  std::copy(steps, steps + 6, s.step);
}

// The coarse squares of a boxes layout: 16 a side over the span of the
// boxes, borders included, each naming the one box it meets.
void set_picks(CellSet& s) {
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  for (const Box& b : s.boxes) {
    x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0);
    x1 = std::max(x1, b.x0 + int64_t(b.cols) - 1), y1 = std::max(y1, b.y0 + int64_t(b.rows) - 1);
  }
  auto shift = [](uint64_t span) {
    int k = 0;
    while ((span - 1) >> k >= 16) ++k;
    return k;
  };
  s.gx0 = x0, s.gy0 = y0;
  s.gsx = shift(uint64_t(x1 - x0) + 1), s.gsy = shift(uint64_t(y1 - y0) + 1);
  s.pick = no_picks();
  for (size_t k = 0; k < s.boxes.size(); ++k) {
    const Box& b = s.boxes[k];
    uint64_t qx0 = uint64_t(b.x0 - x0) >> s.gsx, qx1 = uint64_t(b.x0 + int64_t(b.cols) - 1 - x0) >> s.gsx;
    uint64_t qy0 = uint64_t(b.y0 - y0) >> s.gsy, qy1 = uint64_t(b.y0 + int64_t(b.rows) - 1 - y0) >> s.gsy;
    for (uint64_t qy = qy0; qy <= qy1; ++qy)
      for (uint64_t qx = qx0; qx <= qx1; ++qx) {
        uint8_t& p = s.pick[qy * 16 + qx];
        p = p == kNoBox ? uint8_t(k) : kManyBoxes;
      }
  }
}

// The boxes layout over the given clusters, when its bits cost at most what
// a single bitmap may and every cell lies in a box; false otherwise.
bool make_boxes(CellSet& s, const std::vector<Cell>& cells, const std::vector<Bounds>& parts, unsigned threads,
                Mode mode) {
  if (parts.empty()) return false;
  uint64_t stride = 0, rows = 0;
  for (const Bounds& b : parts) stride = std::max(stride, uint64_t(b.x1 - b.x0 + 3)), rows += uint64_t(b.y1 - b.y0 + 3);
  if (stride > (32 * uint64_t(cells.size()) + 65536 * parts.size()) / rows) return false;
  s.direct = false;
  s.stride = stride;
  set_steps(s);
  s.boxes.clear();
  size_t first = 0;
  for (const Bounds& b : parts) {
    uint64_t h = uint64_t(b.y1 - b.y0 + 3);
    s.boxes.push_back(Box{b.x0 - 1, b.y0 - 1, uint64_t(b.x1 - b.x0 + 3), h, first, first / stride});
    first += size_t(h * stride);
  }
  s.grid = first;
  set_picks(s);
  // A list in the set's order finds its bits box by box; a scattered one
  // by the coarse squares.
  bool near = !scattered(s, cells), bits = mode == kBits || (mode == kBitsInOrder && near);
  if (bits)
    s.words.assign((first + 63) / 64, 0);
  else
    s.words = {};  // what a failed guess wrote
  if (near) return fill(s, cells, [&](Cell c, size_t& hint) { return bit_near(s, c, hint); }, threads, bits);
  return fill(s, cells, [&](Cell c, size_t&) { return box_bit(s, c); }, threads, bits);
}

// The boxes layout for cells in far-apart clusters; false when they are
// not. A sample guesses the clusters, each widened by a sixteenth of its
// size; a cell outside every guess sends the whole list through the
// squares, which find the exact bounds. O(n).
bool clustered(CellSet& s, const std::vector<Cell>& cells, unsigned threads, Mode mode) {
  int shift = square_shift(cells.size());
  size_t step = std::max<size_t>(1, cells.size() / 65536);
  if (step > 1) {
    std::vector<Bounds> guess = square_clusters(cells, step, shift);
    for (Bounds& b : guess) {
      int64_t mx = (b.x1 - b.x0) / 16 + 2, my = (b.y1 - b.y0) / 16 + 2;
      b.x0 = std::max<int64_t>(b.x0 - mx, INT32_MIN), b.x1 = std::min<int64_t>(b.x1 + mx, INT32_MAX);
      b.y0 = std::max<int64_t>(b.y0 - my, INT32_MIN), b.y1 = std::min<int64_t>(b.y1 + my, INT32_MAX);
    }
    merge_touching(guess);
    if (guess.size() <= kMaxBoxes && make_boxes(s, cells, guess, threads, mode)) return true;
  }
  return make_boxes(s, cells, square_clusters(cells, 1, shift), threads, mode);
}

// The set, or in the other modes at times only the layout of a strided
// one.
CellSet build(const std::vector<Cell>& cells, unsigned threads, Mode mode) {
  CellSet s;
  if (cells.empty()) return make_table_set(cells, 1);
  Bounds box;
  std::mutex merge;
  in_parts(cells.size(), parts_for(cells.size(), threads), [&](size_t from, size_t to) {
    int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    for (size_t i = from; i < to; ++i) {
      Cell c = cells[i];
      x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
      y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    std::lock_guard<std::mutex> hold(merge);
    widen(box, x0, y0, x1, y1);
  });
  uint64_t stride = uint64_t(box.x1 - box.x0 + 3), rows = uint64_t(box.y1 - box.y0 + 3);
  if (stride <= (32 * uint64_t(cells.size()) + 65536) / rows) {
    s.direct = true;
    s.x0 = box.x0 - 1, s.y0 = box.y0 - 1, s.stride = stride, s.rows = rows;
    set_steps(s);
    s.grid = size_t(stride * rows);
    if (mode == kLayout || (mode == kBitsInOrder && scattered(s, cells))) return s;
    fill_layout(s, cells, threads);
    return s;
  }
  if (clustered(s, cells, threads, mode)) return s;
  s = {};  // the boxes' bitmap, given back before the table is made
  // Sized once: growing would hold the old and the new table at once.
  return make_table_set(cells, estimate_tiles(cells) * 17 / 16);
}

}  // namespace

CellSet make_set(const std::vector<Cell>& cells, unsigned threads) { return build(cells, threads, kBits); }

CellSet make_layout(const std::vector<Cell>& cells, unsigned threads) { return build(cells, threads, kLayout); }

CellSet make_set_in_order(const std::vector<Cell>& cells, unsigned threads) { return build(cells, threads, kBitsInOrder); }

bool scattered(const CellSet& s, const std::vector<Cell>& cells) {
  size_t n = std::min(cells.size(), size_t{4096}), jumps = 0;
  for (size_t i = 1; i < n; ++i) jumps += (bit_index(s, cells[i - 1]) >> 9) != (bit_index(s, cells[i]) >> 9);
  return 4 * jumps > n;
}

void fill_layout(CellSet& s, const std::vector<Cell>& cells, unsigned threads) {
  s.words.assign((s.grid + 63) / 64, 0);
  if (s.direct)
    fill(s, cells, [&](Cell c, size_t&) { return size_t(uint64_t(c.y - s.y0) * s.stride + uint64_t(c.x - s.x0)); },
         threads, true);
  else
    fill(s, cells, [&](Cell c, size_t& hint) { return bit_near(s, c, hint); }, threads, true);
}

unsigned around_mask_slow(const CellSet& s, Cell p) {
  if (strided(s)) {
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
