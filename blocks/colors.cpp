#include "blocks/colors.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>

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

struct State {
  BlockSearch& out;
  std::vector<uint64_t> seen;  // entered cells, laid out as the set's words
  big_vector<Open> stack;
  int32_t entries = 0;
  bool wide = false;                     // bits past 32 bits: bit_high is kept
  std::atomic<size_t>* depth = nullptr;  // where the helper learns the stack's reach
  size_t told = 0;                       // the reach last told
  Progress* progress = nullptr;
};

// The search tree from the cell at bit root: a root, or an earlier copy of
// a repeated cell when copy is set. The open cell being searched lives in
// locals and goes to the stack only while a child is searched, so a step
// reads no memory that it has just written. Strided: the set's neighbours
// are fixed bit offsets.
template <bool Strided>
void tree(State& st, size_t root, uint8_t root_cls, bool copy) {
  const CellSet& set = st.out.set;
  BlockSearch& out = st.out;
  uint64_t* seen = st.seen.data();
  Open* stack = st.stack.data();
  size_t sp = 0;  // open cells on the stack, below the current one
  auto step = [&](size_t b, int d) { return Strided ? size_t(int64_t(b) + set.step[d]) : step_bit(set, b, d); };
  auto seen_at = [&](size_t b) { return (seen[b >> 6] >> (b & 63)) & 1; };
  // The current open cell.
  size_t b = root;
  int32_t e = -1, cross = 0, cnt[3] = {0, 0, 0};
  unsigned left = around_mask_at(set, b), cls = root_cls;
  // Enters the cell at bit b, whose parent is the open cell with entry pe
  // (-1: none, or an earlier copy) in direction back (-1: none).
  auto enter = [&](int32_t pe, int back) {
    e = st.entries++;
    if (size_t(e) % kProgressStep == 0) progress_at(st.progress, uint64_t(e));
    out.bit[size_t(e)] = uint32_t(b);
    if (st.wide) out.bit_high[size_t(e)] = uint8_t(b >> 32);
    out.par[size_t(e)] = pe;
    seen[b >> 6] |= uint64_t{1} << (b & 63);
    unsigned present = around_mask_at(set, b), visited = 0;
    if (Strided) {
      visited = strided_mask(st.seen, b, size_t(set.stride)) & present;
    } else {
      for (unsigned m = present; m; m &= m - 1) {
        int d = std::countr_zero(m);
        if (seen_at(step(b, d))) visited |= 1u << d;
      }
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
  auto unseen = [&] {
    unsigned done = 0;
    if (Strided)
      done = strided_mask(st.seen, b, size_t(set.stride)) & left;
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
    if (e >= 0) out.cls[size_t(e)] = uint8_t(cls | smallest_class(cnt) << 2);
    if (sp == 0) return;
    const Open& p = stack[--sp];
    // A child of an earlier copy tops its block, as its entry says.
    if (e >= 0 && p.e >= 0) {
      if (cross == 0) {
        out.par[size_t(e)] = -1;  // hangs from p by a bridge
        cross = p.cross, cnt[0] = p.cnt[0], cnt[1] = p.cnt[1], cnt[2] = p.cnt[2];
      } else {
        cross += p.cross, cnt[0] += p.cnt[0], cnt[1] += p.cnt[1], cnt[2] += p.cnt[2];
      }
    } else {
      cross = p.cross, cnt[0] = p.cnt[0], cnt[1] = p.cnt[1], cnt[2] = p.cnt[2];
    }
    e = p.e, left = p.left, cls = p.cls;
    b = e < 0 ? root : bit_of(out, size_t(e));
    next = unseen();
  }
}

// The cells of a bitmap laid out as the set's words, ascending.
std::vector<Cell> ascending(const CellSet& set, const std::vector<uint64_t>& words) {
  size_t total = 0;
  for (uint64_t w : words) total += size_t(popcount64(w));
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

// Whether consecutive input cells mostly lie in different cache lines of
// the set, judged from the first few thousand.
bool scattered(const CellSet& set, const std::vector<Cell>& xy) {
  size_t n = std::min(xy.size(), size_t{4096}), jumps = 0;
  for (size_t i = 1; i < n; ++i) {
    size_t a = bit_index(set, xy[i - 1]) >> 9, b = bit_index(set, xy[i]) >> 9;
    jumps += a != b;
  }
  return 4 * jumps > n;
}

}  // namespace

BlockSearch block_search(const std::vector<Cell>& xy, unsigned threads, Progress* progress) {
  BlockSearch out;
  out.set = make_set(xy);
  size_t cells = size_t(rank_cells(out.set));
  out.pos.assign(cells, -1);
  progress_total(progress, 2 * uint64_t(cells));
  State st{out, std::vector<uint64_t>(out.set.words.size(), 0), {}};
  st.progress = progress;
  // Room for every cell at once (a chain), so the stack never moves; pages
  // that the search never reaches are never touched. From the time the
  // positions are read, a helper fetches the pages of the record, and those
  // of the stack a little deeper than the search has gone.
  st.stack.reserve(cells + 1);
  out.bit.resize(cells);
  st.wide = out.set.words.size() >= (size_t{1} << 26);
  if (st.wide) out.bit_high.resize(cells);
  out.par.resize(cells);
  out.cls.resize(cells);
  Prefault fetch;
  if (threads > 1) {
    prefault(fetch, {{out.bit.data(), cells * sizeof(uint32_t)}, {out.par.data(), cells * sizeof(int32_t)}, {out.cls.data(), cells}},
             {st.stack.data(), (cells + 1) * sizeof(Open)}, size_t{8} << 20);
    st.depth = &fetch.used;
  }
  // Each cell's last position, the list cut into parts on the threads. In
  // any order but the set's the cells are far apart: their words are
  // fetched two steps ahead, their positions one. In the set's own order
  // they are near, and fetching costs more than it saves: a sample of the
  // input decides.
  constexpr size_t ahead = 16;
  const CellSet& set = out.set;
  bool far = scattered(set, xy);
  // Every position but a cell's last is marked here once: when a later one
  // replaces it, or when it finds a later one in place.
  std::vector<uint64_t> copies(xy.size() / 64 + 1, 0);
  // Each cell's bit is found once, two steps ahead, and kept in a ring until
  // its turn: in boxes a lookup tests every box.
  in_parts(xy.size(), threads, [&](size_t from, size_t to) {
    size_t ring[2 * ahead];
    auto look = [&](size_t j) {
      size_t b = bit_index(set, xy[j]);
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
      if (copy < 0) continue;
      uint64_t bit = uint64_t{1} << (copy & 63);
      if (threads == 1)
        copies[size_t(copy) >> 6] |= bit;
      else
        std::atomic_ref<uint64_t>(copies[size_t(copy) >> 6]).fetch_or(bit, std::memory_order_relaxed);
    }
  });
  // The trees from the positions in order; a position that is not its
  // cell's last is an earlier copy.
  size_t ring[ahead];
  for (size_t j = 0; j < std::min(xy.size(), ahead); ++j) ring[j] = bit_index(set, xy[j]);
  for (size_t i = 0; i < xy.size(); ++i) {
    size_t b = ring[i % ahead];
    if (i + ahead < xy.size()) {
      ring[i % ahead] = bit_index(set, xy[i + ahead]);
      if (far) __builtin_prefetch(&st.seen[ring[i % ahead] >> 6]);
    }
    bool copy = (copies[i >> 6] >> (i & 63)) & 1;
    if (!copy && bit_set(st.seen, b)) continue;
    if (strided(set))
      tree<true>(st, b, uint8_t(color_class(xy[i])), copy);
    else
      tree<false>(st, b, uint8_t(color_class(xy[i])), copy);
  }
  return out;
}

std::vector<Cell> block_walks(BlockSearch& s, Progress* progress) {
  size_t cells = s.bit.size();
  // Per entry, once its parent is done: low the lowest position at or above
  // it in its block, cls bits 4-6 the classes removed by the walks that
  // gather it. low takes par's place: a parent comes first, and an entry's
  // parent is read before its low is written.
  raw_vector<int32_t>& low = s.par;
  std::vector<uint64_t> removed(s.set.words.size(), 0);
  // The positions come by rank, near in the set but not in entry order:
  // fetched well ahead, since nothing else waits on them.
  constexpr size_t ahead = 32;
  for (size_t e = 0; e < cells; ++e) {
    if (e % kProgressStep == 0) progress_at(progress, cells + e);
    if (e + ahead < cells) __builtin_prefetch(&s.pos[rank_at(s.set, bit_of(s, e + ahead))]);
    size_t b = bit_of(s, e);
    int32_t own = s.pos[rank_at(s.set, b)];
    int32_t p = s.par[e], lowest = std::numeric_limits<int32_t>::max();
    unsigned mask = 0;
    if (p >= 0) lowest = low[size_t(p)], mask = unsigned(s.cls[size_t(p)]) >> 4;
    unsigned c = s.cls[e], k = (c >> 2) & 3;
    // A walk starts here when no cell above it in its block comes first.
    if (own < lowest && k != kNoBlockClass) mask |= 1u << k;
    low[e] = std::min(lowest, own);
    s.cls[e] = uint8_t((c & 15) | mask << 4);
    if ((mask >> (c & 3)) & 1) removed[b >> 6] |= uint64_t{1} << (b & 63);
  }
  return ascending(s.set, removed);
}

std::vector<Cell> colors(const std::vector<Cell>& xy, unsigned threads, Progress* progress) {
  BlockSearch s = block_search(xy, threads, progress);
  return block_walks(s, progress);
}

}  // namespace tri
