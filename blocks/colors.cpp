#include "blocks/colors.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

#include "lattice/buckets.h"
#include "lattice/parts.h"
#include "lattice/prefault.h"
#include "lattice/sort.h"
#include "lattice/walk.h"
#include "text/cpu.h"

namespace tri {

namespace {

// One open cell of the search.
struct Open {
  int32_t e;       // its entry; -1 for an earlier copy at the root
  int32_t cross;   // non-tree edges from its subtree to cells above it
  int32_t cnt[3];  // the classes that the walk from it would gather
  uint8_t left;    // directions still to look at
  uint8_t cls;     // its class
};

// The class with the fewest gathered cells, the lower on a tie; kNoBlockClass
// when that class is empty, since then the walk removes nothing.
uint8_t smallest_class(const int32_t* c) {
  int k = c[1] < c[0] ? 1 : 0;
  if (c[2] < c[k]) k = 2;
  return c[k] == 0 ? kNoBlockClass : uint8_t(k);
}

// A step in an even direction raises the class by one, in an odd one
// lowers it.
uint8_t step_class(unsigned c, int d) { return uint8_t((c + (d & 1 ? 2 : 1)) % 3); }

bool bit_set(const std::vector<uint64_t>& w, size_t b) { return (w[b >> 6] >> (b & 63)) & 1; }

// A strided search keeps, per bit of the set, two bits side by side: the
// member and whether it was entered. One short load then reads both for a
// row of three cells, and a table turns the six bits into directions.
size_t mark_of(bool strided, size_t b) { return strided ? 2 * b + 1 : b; }

// The members 32 bits of a word stand for, at the even bits of a word.
uint64_t spread(uint64_t x) {
  x = (x | x << 16) & 0x0000ffff0000ffffull;
  x = (x | x << 8) & 0x00ff00ff00ff00ffull;
  x = (x | x << 4) & 0x0f0f0f0f0f0f0f0full;
  x = (x | x << 2) & 0x3333333333333333ull;
  return (x | x << 1) & 0x5555555555555555ull;
}

// For a row of three cells read as six bits (member, entered; left to
// right): the directions of the row's neighbours, members in bits 0-5 and
// entered in bits 8-13. Above, the middle and right cell are directions 1
// and 2; beside, the left and right are 0 and 3; below, the left and
// middle are 5 and 4.
struct RowDirs {
  uint16_t up[64], mid[64], down[64];
};

constexpr RowDirs make_row_dirs() {
  RowDirs t{};
  for (unsigned v = 0; v < 64; ++v) {
    auto put = [v](unsigned cell, unsigned d) {
      return unsigned(((v >> (2 * cell)) & 1) << d | ((v >> (2 * cell + 1)) & 1) << (8 + d));
    };
    t.up[v] = uint16_t(put(1, 1) | put(2, 2));
    t.mid[v] = uint16_t(put(0, 0) | put(2, 3));
    t.down[v] = uint16_t(put(0, 5) | put(1, 4));
  }
  return t;
}

constexpr RowDirs kRowDirs = make_row_dirs();

struct State {
  BlockSearch& out;
  std::vector<uint64_t> seen;  // entered cells at mark_of their bits (strided: beside the members)
  big_vector<Open> stack;
  int32_t entries = 0;
  bool wide = false;                     // bits past 32 bits: bit_high is kept
  std::atomic<size_t>* depth = nullptr;  // where the helper learns the stack's reach
  size_t told = 0;                       // the reach last told
  Progress* progress = nullptr;
};

// The search tree from the cell at bit root: a root, or an earlier copy of
// a repeated cell when copy is set. The open cell being searched and every
// array's address live in locals, and the open cell goes to the stack only
// while a child is searched, so a step reads no memory that it has just
// written. Strided: the set's neighbours are fixed bit offsets.
template <bool Strided>
void tree(State& st, size_t root, uint8_t root_cls, bool copy) {
  const CellSet& set = st.out.set;
  uint64_t* __restrict seen = st.seen.data();
  uint32_t* __restrict rbit = st.out.bit.data();
  uint8_t* __restrict rhigh = st.out.bit_high.data();
  int32_t* __restrict rpar = st.out.par.data();
  uint8_t* __restrict rcls = st.out.cls.data();
  Open* __restrict stack = st.stack.data();
  const bool wide = st.wide;
  const size_t stride = size_t(set.stride);
  int64_t steps[6];
  for (int d = 0; d < 6; ++d) steps[d] = set.step[d];
  auto step = [&](size_t b, int d) { return Strided ? size_t(int64_t(b) + steps[d]) : step_bit(set, b, d); };
  auto seen_at = [&](size_t b) { return unsigned(seen[b >> 6] >> (b & 63)) & 1u; };
  // The neighbours of b: members in bits 0-5, entered in bits 8-13.
  const unsigned char* pairs = reinterpret_cast<const unsigned char*>(seen);
  auto around = [&](size_t b) {
    auto row = [&](size_t c) {  // the cells c, c + 1, c + 2
      uint16_t v;
      std::memcpy(&v, pairs + (c >> 2), 2);
      return unsigned(v >> (2 * c & 7)) & 63u;
    };
    return unsigned(kRowDirs.up[row(b - stride - 1)] | kRowDirs.mid[row(b - 1)] | kRowDirs.down[row(b + stride - 1)]);
  };
  int32_t entries = st.entries;
  size_t sp = 0;  // open cells on the stack, below the current one
  // The current open cell.
  size_t b = root;
  int32_t e = -1, cross = 0, cnt[3] = {0, 0, 0};
  unsigned left = Strided ? around(b) & 63 : around_mask_at(set, b), cls = root_cls;
  // Enters the cell at bit b, whose parent is the open cell with entry pe
  // (-1: none, or an earlier copy) in direction back (-1: none).
  auto enter = [&](int32_t pe, int back) __attribute__((always_inline)) {
    e = entries++;
    if ((size_t(e) & (kProgressStep - 1)) == 0) progress_at(st.progress, uint64_t(e));
    rbit[e] = uint32_t(b);
    if (wide) rhigh[e] = uint8_t(b >> 32);
    rpar[e] = pe;
    unsigned present, visited = 0;
    if (Strided) {
      unsigned v = around(b);
      present = v & 63, visited = v >> 8;
      size_t m = 2 * b + 1;
      seen[m >> 6] |= uint64_t{1} << (m & 63);
    } else {
      seen[b >> 6] |= uint64_t{1} << (b & 63);
      present = around_mask_at(set, b);
      for (unsigned m = present; m; m &= m - 1)
        if (seen_at(step(b, std::countr_zero(m)))) visited |= m & (0 - m);
    }
    // Every visited neighbour is an open ancestor: each but the parent is
    // one edge from here to above.
    unsigned above = back < 0 ? visited : visited & ~(1u << back);
    cross = popcount64(above);
    cnt[0] = cnt[1] = cnt[2] = 0;
    cnt[cls] = 1;
    left = present & ~visited;
  };
  // The directions left whose cells were entered below since end edges
  // from below here; the first one that was not is the next child.
  auto unseen = [&]() __attribute__((always_inline)) {
    unsigned done = 0;
    if (Strided)
      done = (around(b) >> 8) & left;
    else
      for (unsigned m = left; m; m &= m - 1)
        if (seen_at(step(b, std::countr_zero(m)))) done |= m & (0 - m);
    return left & ~done;
  };
  unsigned next = 0;  // the directions left that lead to cells not entered
  if (copy)
    next = unseen();
  else
    enter(-1, -1), next = left;
  for (;;) {
    if (next) {
      int d = std::countr_zero(next);
      unsigned below = (1u << d) - 1;
      cross -= popcount64(left & below);
      left &= ~(below | 1u << d);
      stack[sp++] = Open{e, cross, {cnt[0], cnt[1], cnt[2]}, uint8_t(left), uint8_t(cls)};
      if (sp > st.told && st.depth) {
        st.told = sp + 16384;
        st.depth->store(sp * sizeof(Open), std::memory_order_relaxed);
      }
      int32_t pe = e;
      b = step(b, d), cls = step_class(cls, d);
      enter(pe, pe < 0 ? -1 : (d + 3) % 6);
      next = left;  // a cell just entered has no neighbour entered below it
      continue;
    }
    cross -= popcount64(left);
    if (e >= 0) rcls[e] = uint8_t(cls | smallest_class(cnt) << 2);
    if (sp == 0) break;
    const Open& p = stack[--sp];
    // A child of an earlier copy tops its block, as its entry says.
    if (e >= 0 && p.e >= 0) {
      if (cross == 0) {
        rpar[e] = -1;  // hangs from p by a bridge
        cross = p.cross, cnt[0] = p.cnt[0], cnt[1] = p.cnt[1], cnt[2] = p.cnt[2];
      } else {
        cross += p.cross, cnt[0] += p.cnt[0], cnt[1] += p.cnt[1], cnt[2] += p.cnt[2];
      }
    } else {
      cross = p.cross, cnt[0] = p.cnt[0], cnt[1] = p.cnt[1], cnt[2] = p.cnt[2];
    }
    e = p.e, left = p.left, cls = p.cls;
    b = e < 0 ? root : wide ? size_t(rbit[e]) | size_t(rhigh[e]) << 32 : size_t(rbit[e]);
    next = unseen();
  }
  st.entries = entries;
}

// ascending for a strided set, its columns cut into parts on the threads:
// each part reads its columns of every row, counts them per column of each
// box, and once every count is known places them. The columns go by x,
// and boxes that share an x by their rows (disjoint boxes that share a
// column lie one above the other).
std::vector<Cell> ascending_in_parts(const CellSet& set, const std::vector<uint64_t>& bitmap, size_t total,
                                     unsigned threads) {
  const Box one{set.x0, set.y0, set.stride, set.rows, 0, 0};
  const Box* boxes = set.direct ? &one : set.boxes.data();
  const size_t count = set.direct ? 1 : set.boxes.size();
  const size_t stride = size_t(set.stride), rows = set.grid / stride;
  const uint64_t* words = bitmap.data();
  // Calls f(box, row, column) for the bits of columns c0..c1-1, by rows.
  auto each = [words, stride, rows, boxes, count](size_t c0, size_t c1, auto&& f) {
    size_t k = 0;
    for (size_t r = 0; r < rows; ++r) {
      while (k + 1 < count && r >= boxes[k + 1].row) ++k;
      size_t from = r * stride + c0, to = r * stride + c1;
      for (size_t i = from >> 6; i <= (to - 1) >> 6; ++i) {
        uint64_t w = words[i];
        if (i == from >> 6) w &= ~uint64_t{0} << (from & 63);
        if (i == (to - 1) >> 6) w &= ~uint64_t{0} >> (63 - ((to - 1) & 63));
        for (; w; w &= w - 1) f(k, r, i * 64 + size_t(std::countr_zero(w)) - r * stride);
      }
    }
  };
  // A column of box k is list k * stride + c.
  size_t parts = std::max<size_t>(1, std::min<size_t>(threads, stride));
  std::vector<size_t> at(count * stride, 0);
  size_t* n = at.data();
  in_parts(parts, threads, [each, n, stride, parts](size_t p, size_t) {
    each(stride * p / parts, stride * (p + 1) / parts, [n, stride](size_t k, size_t, size_t c) { ++n[k * stride + c]; });
  });
  // The lists by x: each box's run ascends, and the runs are merged in the
  // order of the boxes' rows, the earlier first on a tie.
  std::vector<uint32_t> order(count * stride);
  std::vector<size_t> by_row(count);
  for (size_t k = 0; k < count; ++k) by_row[k] = k;
  std::stable_sort(by_row.begin(), by_row.end(), [boxes](size_t a, size_t b) { return boxes[a].y0 < boxes[b].y0; });
  auto x_of = [boxes, stride](uint32_t key) { return boxes[key / stride].x0 + int64_t(key % stride); };
  for (size_t j = 0; j < count; ++j) {
    size_t k = by_row[j];
    for (size_t c = 0; c < stride; ++c) order[j * stride + c] = uint32_t(k * stride + c);
    if (j)
      std::inplace_merge(order.begin(), order.begin() + std::ptrdiff_t(j * stride), order.begin() + std::ptrdiff_t((j + 1) * stride),
                         [x_of](uint32_t a, uint32_t b) { return x_of(a) < x_of(b); });
  }
  size_t sum = 0;
  for (uint32_t key : order) {
    size_t c = at[key];
    at[key] = sum, sum += c;
  }
  std::vector<Cell> out;
  out.reserve(total);
  populate_in_parts(out.data(), total * sizeof(Cell), threads);
  out.resize(total);
  Cell* cells = out.data();
  // Each part places its own columns: the next place of each sits in at.
  in_parts(parts, threads, [each, n, cells, stride, parts, boxes](size_t p, size_t) {
    each(stride * p / parts, stride * (p + 1) / parts, [&](size_t k, size_t r, size_t c) {
      const Box& b = boxes[k];
      cells[n[k * stride + c]++] = Cell{int32_t(b.x0 + int64_t(c)), int32_t(b.y0 + int64_t(r - b.row))};
    });
  });
  return out;
}

// The cells of a bitmap laid out as the set's words, ascending.
std::vector<Cell> ascending(const CellSet& set, const std::vector<uint64_t>& words, unsigned threads) {
  size_t total = 0;
  for (uint64_t w : words) total += size_t(popcount64(w));
  if (strided(set) && threads > 1 && (set.direct ? 1 : set.boxes.size()) * set.stride <= 4 * total + 4096 &&
      set.boxes.size() * set.stride < (uint64_t{1} << 32))
    return ascending_in_parts(set, words, total, threads);
  std::vector<Cell> out;
  const Box one{set.x0, set.y0, set.stride, set.rows, 0, 0};
  const Box* boxes = set.direct ? &one : set.boxes.data();
  size_t count = set.direct ? 1 : set.boxes.size(), stride = size_t(set.stride);
  if (!strided(set) || count * stride > 4 * total + 4096) {
    out.reserve(total);
    for_each_bit(set, words, [&](Cell c) { out.push_back(c); });
    sort_cells(out);
    return out;
  }
  // Counting sort by x, a list per column of each box: the bits come by
  // rows, so each column keeps its y ascending. The boxes' runs are then
  // merged, since boxes may share columns.
  Lists<Cell> by_x = make_lists<Cell>(count * stride, [&](auto&& put) {
    size_t k = 0, row = 0, row_end = stride;
    for (size_t i = 0; i < words.size(); ++i)
      for (uint64_t w = words[i]; w; w &= w - 1) {
        size_t b = i * 64 + size_t(std::countr_zero(w));
        while (b >= row_end) {
          row_end += stride, ++row;
          if (k + 1 < count && row >= boxes[k + 1].row) ++k;
        }
        size_t ix = b - (row_end - stride);
        put(k * stride + ix, Cell{int32_t(boxes[k].x0 + int64_t(ix)), int32_t(boxes[k].y0 + int64_t(row - boxes[k].row))});
      }
  });
  out = std::move(by_x.items);
  for (size_t k = 1; k < count; ++k)
    std::inplace_merge(out.begin(), out.begin() + by_x.first[k * stride], out.begin() + by_x.first[(k + 1) * stride]);
  return out;
}

}  // namespace

BlockSearch block_search(const std::vector<Cell>& xy, unsigned threads, Progress* progress) {
  return block_search(xy, place_cells(xy, threads), threads, progress);
}

BlockSearch block_search(const std::vector<Cell>& xy, Placed placed, unsigned threads, Progress* progress) {
  // What the parts read sits on the heap, and its flags are copied into
  // them: on this stack it would share cache lines with the part that runs
  // on this thread, whose every write would take them from the others.
  auto held = std::make_unique<BlockSearch>();
  BlockSearch& out = *held;
  out.set = std::move(placed.set);
  size_t cells = placed.members;
  out.pos.resize(cells);
  int32_t* pos = out.pos.data();
  in_parts(cells, threads, [pos](size_t from, size_t to) { std::fill(pos + from, pos + to, -1); });
  progress_total(progress, 2 * uint64_t(cells));
  State st{out, {}, {}};
  st.progress = progress;
  bool two = strided(out.set);
  st.seen.assign(two ? 2 * out.set.words.size() + 1 : out.set.words.size(), 0);  // one spare for the last row's load
  if (two) {
    const uint64_t* words = out.set.words.data();
    uint64_t* pairs = st.seen.data();
    in_parts(out.set.words.size(), threads, [words, pairs](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) pairs[2 * i] = spread(words[i] & 0xffffffffu), pairs[2 * i + 1] = spread(words[i] >> 32);
    });
  }
  // Room for every cell at once (a chain), so the stack never moves; pages
  // that the search never reaches are never touched. From the time the
  // positions are read, a helper fetches the pages of the record, and those
  // of the stack a little deeper than the search has gone.
  st.stack.reserve(cells + 1);
  out.bit.resize(cells);
  st.wide = out.set.words.size() >= (size_t{1} << 26);
  if (st.wide) out.bit_high.resize(cells);
  out.par.resize(cells);
  out.cls.resize(cells + 1);  // one more for block_walks
  Prefault fetch;
  if (threads > 1) {
    prefault(fetch, {{out.bit.data(), cells * sizeof(uint32_t)}, {out.par.data(), cells * sizeof(int32_t)}, {out.cls.data(), cells}},
             {st.stack.data(), (cells + 1) * sizeof(Open)}, size_t{8} << 20);
    st.depth = &fetch.used;
  }
  // Each cell's last position. In any order but the set's the cells are
  // far apart: in a strided set the positions are grouped by place first,
  // in a table the list is cut into parts on the threads and each cell's
  // words are fetched two steps ahead, its position one. In the set's own
  // order they are near, and the plain pass in parts is fastest: a sample
  // of the input decides.
  constexpr size_t ahead = 16;
  const CellSet& set = out.set;
  bool far = scattered(set, xy);
  // Every position but a cell's last is marked here once: when a later one
  // replaces it, or when it finds a later one in place.
  auto copies_held = std::make_unique<std::vector<uint64_t>>(xy.size() / 64 + 1, 0);
  std::vector<uint64_t>& copies = *copies_held;
  // Marks position c as an earlier copy.
  auto mark_copy = [&copies, threads](int32_t c) {
    uint64_t bit = uint64_t{1} << (c & 63);
    if (threads == 1)
      copies[size_t(c) >> 6] |= bit;
    else
      std::atomic_ref<uint64_t>(copies[size_t(c) >> 6]).fetch_or(bit, std::memory_order_relaxed);
  };
  if (placed.groups) {
    // The positions grouped by the cells' places, the groups in parts on
    // the threads: a cell's positions all fall in one group, ascending.
    // The groups are let go before the search, whose stack may reuse
    // their pages.
    const Buckets& g = *placed.groups;
    in_parts(bucket_count(g), threads, [&](size_t from, size_t to) {
      each_in_buckets(g, from, to, [&](size_t i, size_t b) {
        int32_t& l = pos[rank_at(set, b)];
        if (l >= 0) mark_copy(l);
        l = int32_t(i);
      });
    });
    placed.groups.reset();
  } else {
    // Each cell's bit is found once, two steps ahead, and kept in a ring until
    // its turn.
    in_parts(xy.size(), threads, [&, far, threads](size_t from, size_t to) {
      size_t ring[2 * ahead], hint = 0;
      auto look = [&](size_t j) {
        size_t b = far ? bit_index(set, xy[j]) : bit_near(set, xy[j], hint);
        if (far) {
          __builtin_prefetch(&set.words[b >> 6]);
          __builtin_prefetch(&set.base[b >> 6]);
        }
        return b;
      };
      for (size_t j = from; j < std::min(to, from + 2 * ahead); ++j) ring[j % (2 * ahead)] = look(j);
      for (size_t i = from; i < to; ++i) {
        size_t b = ring[i % (2 * ahead)];
        if (i + 2 * ahead < to) ring[i % (2 * ahead)] = look(i + 2 * ahead);
        if (far && i + ahead < to) __builtin_prefetch(&out.pos[rank_at(set, ring[(i + ahead) % (2 * ahead)])], 1);
        int32_t& l = out.pos[rank_at(set, b)];
        int32_t copy = -1;  // the position that this one shows to be an earlier copy
        if (threads == 1) {
          copy = l, l = int32_t(i);
        } else {
          std::atomic_ref<int32_t> last(l);
          int32_t was = last.load(std::memory_order_relaxed);
          while (was < int32_t(i) && !last.compare_exchange_weak(was, int32_t(i), std::memory_order_relaxed)) {
          }
          copy = std::min(was, int32_t(i));
        }
        if (copy >= 0) mark_copy(copy);
      }
    });
  }
  // The trees from the positions in order; a position that is not its
  // cell's last is an earlier copy. Once the trees have entered many cells,
  // most positions ahead may be cells entered already: the threads then
  // mark the positions left (todo: the copies, and the last positions of
  // the cells not entered), in memory order, and the serial loop steps over
  // the others. A look costs a pass over the set, and comes only after a
  // quarter of the cells more have been entered, or, for far-apart
  // clusters, a sixteenth when the loop has stepped over a sixteenth of the
  // positions since the last (as after each cluster).
  const size_t n = xy.size(), members = cells;
  std::vector<uint64_t> todo;  // empty until the first look
  int32_t looked_at = 0;       // the entries at the last look
  size_t stepped = 0;          // the positions stepped over since
  // Only far-apart clusters (a bitmap each) leave long runs of positions
  // behind once a cluster is done; in one bitmap the extra looks cost more
  // than they save (repeats in x-major order).
  const bool clusters = !set.boxes.empty();
  auto look_ahead = [&](size_t from) {
    todo.assign(n / 64 + 1, 0);
    uint64_t* marks = todo.data();
    const uint64_t* seen = st.seen.data();
    const uint64_t* copy = copies.data();
    const int32_t* last = pos;
    size_t w0 = from >> 6;
    in_parts(todo.size() - w0, threads, [marks, copy, w0, from](size_t a, size_t z) {
      for (size_t w = w0 + a; w < w0 + z; ++w) marks[w] = copy[w];
      if (a == 0) marks[w0] &= ~uint64_t{0} << (from & 63);
    });
    in_parts(set.words.size(), threads, [&set, marks, seen, last, from, two, threads](size_t a, size_t z) {
      for (size_t w = a; w < z; ++w) {
        size_t r = size_t(set.base[w]);
        for (uint64_t m = set.words[w]; m; m &= m - 1, ++r) {
          size_t mk = mark_of(two, w * 64 + size_t(std::countr_zero(m)));
          if ((seen[mk >> 6] >> (mk & 63)) & 1) continue;
          size_t p = size_t(last[r]);
          if (p < from) continue;
          uint64_t bit = uint64_t{1} << (p & 63);
          if (threads == 1)
            marks[p >> 6] |= bit;
          else
            std::atomic_ref<uint64_t>(marks[p >> 6]).fetch_or(bit, std::memory_order_relaxed);
        }
      }
    });
    looked_at = st.entries, stepped = 0;
  };
  // The first position at or after i still to look at.
  auto next_todo = [&](size_t i) {
    size_t w = i >> 6;
    if (w >= todo.size()) return n;
    uint64_t m = todo[w] & (~uint64_t{0} << (i & 63));
    while (!m) {
      if (++w == todo.size()) return n;
      m = todo[w];
    }
    return std::min(n, w * 64 + size_t(std::countr_zero(m)));
  };
  // The positions to visit go through a ring: each cell is read two
  // steps ahead and its bit found one step ahead, when its words are
  // fetched in a scattered order (after a look the positions left are
  // scattered in any order).
  constexpr size_t ring_size = 2 * ahead;
  size_t ring_pos[ring_size], ring_bit[ring_size];
  size_t queued = 0, found = 0, done = 0, next_pos = 0, hint = 0;
  auto queue = [&] {
    size_t p = todo.empty() ? next_pos : next_todo(next_pos);
    if (p >= n) return;
    ring_pos[queued++ % ring_size] = p, next_pos = p + 1;
    if (far || !todo.empty()) __builtin_prefetch(&xy[p]);
  };
  auto find = [&] {
    Cell c = xy[ring_pos[found % ring_size]];
    size_t b = far || !todo.empty() ? bit_index(set, c) : bit_near(set, c, hint);
    ring_bit[found++ % ring_size] = b;
    if (far || !todo.empty()) {
      __builtin_prefetch(&st.seen[mark_of(two, b) >> 6]);
      if (two) __builtin_prefetch(&st.seen[mark_of(two, b - set.stride) >> 6]), __builtin_prefetch(&st.seen[mark_of(two, b + set.stride) >> 6]);
    }
  };
  while (queued < ring_size && next_pos < n) queue();
  while (found < std::min(queued, ahead)) find();
  while (done < queued) {
    size_t i = ring_pos[done % ring_size], b = ring_bit[done % ring_size];
    ++done;
    queue();
    while (found < std::min(queued, done + ahead)) find();
    bool copy = (copies[i >> 6] >> (i & 63)) & 1;
    if (!copy && bit_set(st.seen, mark_of(two, b))) {
      if (clusters && ++stepped > n / 16 && size_t(st.entries - looked_at) > members / 16) look_ahead(next_pos);
      continue;
    }
    if (strided(set))
      tree<true>(st, b, uint8_t(color_class(xy[i])), copy);
    else
      tree<false>(st, b, uint8_t(color_class(xy[i])), copy);
    if (size_t(st.entries - looked_at) > members / 4) look_ahead(next_pos);
  }
  return std::move(out);
}

std::vector<Cell> block_walks(BlockSearch& s, Progress* progress, unsigned threads) {
  size_t cells = s.bit.size();
  // Each entry's own position, in parts on the threads: the positions come
  // by rank, near in the set but not in entry order, so they are fetched
  // well ahead.
  raw_vector<int32_t> low(cells + 1);
  // The parts read nothing of this stack in their loops: it would share
  // cache lines with the part that runs on this thread.
  int32_t* at = low.data();
  const bool wide = !s.bit_high.empty();
  in_parts(cells, threads, [&s, at, wide](size_t from, size_t to) {
    const uint32_t* bit = s.bit.data();
    const uint8_t* high = s.bit_high.data();
    const int32_t* pos = s.pos.data();
    const int32_t* base = s.set.base.data();
    const uint64_t* words = s.set.words.data();
    auto rank = [&](size_t e) {
      size_t b = wide ? size_t(bit[e]) | size_t(high[e]) << 32 : size_t(bit[e]);
      return size_t(base[b >> 6]) + size_t(popcount64(words[b >> 6] & ((uint64_t{1} << (b & 63)) - 1)));
    };
    constexpr size_t ahead = 32;
    for (size_t e = from; e < to; ++e) {
      if (e + ahead < to) __builtin_prefetch(&pos[rank(e + ahead)]);
      at[e] = pos[rank(e)];
    }
  });
  // Per entry, once its parent is done: low the lowest position at or above
  // it in its block (in place of its own), cls bits 4-6 the classes removed
  // by the walks that gather it. A block's top reads the entry past the
  // last, which stands for nothing above: no position, no class.
  low[cells] = std::numeric_limits<int32_t>::max();
  uint8_t* cls = s.cls.data();
  cls[cells] = 0;
  for (size_t e = 0; e < cells; ++e) {
    if (e % kProgressStep == 0) progress_at(progress, cells + e);
    int32_t own = low[e], p = s.par[e];
    size_t above = p < 0 ? cells : size_t(p);
    int32_t lowest = low[above];
    unsigned mask = unsigned(cls[above]) >> 4, c = cls[e], k = (c >> 2) & 3;
    // A walk starts here when no cell above it in its block comes first.
    mask |= unsigned(own < lowest && k != kNoBlockClass) << k;
    low[e] = std::min(lowest, own);
    cls[e] = uint8_t((c & 15) | mask << 4);
  }
  // The removed cells, in parts on the threads; parts may share a word.
  std::vector<uint64_t> removed(s.set.words.size(), 0);
  uint64_t* out = removed.data();
  in_parts(cells, threads, [&s, out, cls, wide, threads](size_t from, size_t to) {
    const uint32_t* bit = s.bit.data();
    const uint8_t* high = s.bit_high.data();
    for (size_t e = from; e < to; ++e) {
      unsigned c = cls[e];
      if (!((c >> 4 >> (c & 3)) & 1)) continue;
      size_t b = wide ? size_t(bit[e]) | size_t(high[e]) << 32 : size_t(bit[e]);
      uint64_t m = uint64_t{1} << (b & 63);
      if (threads == 1)
        out[b >> 6] |= m;
      else
        std::atomic_ref<uint64_t>(out[b >> 6]).fetch_or(m, std::memory_order_relaxed);
    }
  });
  auto r = ascending(s.set, removed, threads);
  return r;
}

std::vector<Cell> colors(const std::vector<Cell>& xy, unsigned threads, Progress* progress) {
  return colors(xy, place_cells(xy, threads), threads, progress);
}

std::vector<Cell> colors(const std::vector<Cell>& xy, Placed placed, unsigned threads, Progress* progress) {
  BlockSearch s = block_search(xy, std::move(placed), threads, progress);
  return block_walks(s, progress, threads);
}

}  // namespace tri
