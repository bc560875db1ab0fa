#include "tests/blocks_oracle.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "lattice/sort.h"

namespace tri::oracle {

namespace {

constexpr uint8_t kDir = 7, kTop = 1 << 5, kNoClass = 3;

// The class with the fewest gathered cells, the lower on a tie; kNoClass
// when that class is empty, since then the walk removes nothing.
uint8_t smallest_class(const std::array<int32_t, 3>& c) {
  int k = c[1] < c[0] ? 1 : 0;
  if (c[2] < c[size_t(k)]) k = 2;
  return c[size_t(k)] == 0 ? kNoClass : uint8_t(k);
}

void enter(Blocks& b, int32_t v, int32_t p) {
  b.present[size_t(v)] = uint8_t(around_mask(b.set, (*b.xy)[size_t(v)]));
  b.tin[size_t(v)] = b.up[size_t(v)] = b.t++;
  b.par[size_t(v)] = p;
  b.cnt[size_t(v)] = {0, 0, 0};
  b.cnt[size_t(v)][size_t(color_class((*b.xy)[size_t(v)]))] = 1;
}

void leave(Blocks& b, int32_t v) {
  size_t sv = size_t(v);
  b.state[sv] = uint8_t((b.state[sv] & ~(3 << 3)) | smallest_class(b.cnt[sv]) << 3);
  int32_t p = b.par[sv];
  if (p < 0) {
    b.state[sv] |= kTop;
    return;
  }
  size_t sp = size_t(p);
  b.up[sp] = std::min(b.up[sp], b.up[sv]);
  if (b.up[sv] > b.tin[sp]) {
    b.state[sv] |= kTop;  // hangs from p by a bridge
  } else {
    for (size_t c = 0; c < 3; ++c) b.cnt[sp][c] += b.cnt[sv][c];
  }
}

}  // namespace

Blocks number_cells(const std::vector<Cell>& xy) {
  Blocks b;
  b.xy = &xy;
  b.set = make_set(xy);
  b.last.resize(size_t(rank_cells(b.set)));
  for (size_t i = 0; i < xy.size(); ++i) b.last[member_slot(b.set, xy[i])] = int32_t(i);
  return b;
}

void dfs(Blocks& b) {
  size_t n = b.xy->size();
  b.tin.assign(n, -1);
  b.up.assign(n, 0);
  b.par.assign(n, -1);
  b.cnt.resize(n);
  b.state.assign(n, 0);
  b.present.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (b.tin[i] >= 0) continue;
    enter(b, int32_t(i), -1);
    int32_t v = int32_t(i);
    while (v >= 0) {  // the parent links are the stack
      size_t sv = size_t(v);
      int d = b.state[sv] & kDir;
      unsigned rest = unsigned(b.present[sv]) >> d;  // directions still to look at
      if (rest == 0) {
        leave(b, v);
        v = b.par[sv];
        continue;
      }
      d += std::countr_zero(rest);
      b.state[sv] = uint8_t((b.state[sv] & ~kDir) | (d + 1));
      int32_t u = b.last[present_slot(b.set, (*b.xy)[sv], d)];
      if (u == b.par[sv]) continue;
      if (b.tin[size_t(u)] >= 0) {
        b.up[sv] = std::min(b.up[sv], b.tin[size_t(u)]);
      } else {
        enter(b, u, v);
        v = u;
      }
    }
  }
}

std::vector<Cell> dfs2(Blocks& b) {
  const std::vector<Cell>& xy = *b.xy;
  size_t n = xy.size();
  std::vector<int32_t>().swap(b.up);
  std::vector<std::array<int32_t, 3>>().swap(b.cnt);
  std::vector<uint8_t>().swap(b.present);
  // Cells in entry order, so that a parent comes before its children.
  std::vector<int32_t> order(n);
  for (size_t v = 0; v < n; ++v) order[size_t(b.tin[v])] = int32_t(v);
  // Per cell: the lowest index strictly above it in its block (in tin), and
  // the classes removed by the walks that gather it (state bits 0-2).
  std::vector<int32_t>& above = b.tin;
  std::vector<Cell> out;
  for (int32_t v : order) {
    size_t sv = size_t(v);
    uint8_t st = b.state[sv];
    int32_t lowest = std::numeric_limits<int32_t>::max();
    unsigned mask = 0;
    if (!(st & kTop)) {
      size_t sp = size_t(b.par[sv]);
      lowest = std::min(above[sp], b.par[sv]);
      mask = b.state[sp] & 7u;
    }
    above[sv] = lowest;
    // A walk starts at v when no earlier walk gathered it: no cell above it
    // in its block has a lower index.
    unsigned k = (st >> 3) & 3u;
    if (v < lowest && k != kNoClass) mask |= 1u << k;
    b.state[sv] = uint8_t((st & ~7u) | mask);
    if ((mask >> color_class(xy[sv])) & 1) out.push_back(xy[sv]);
  }
  sort_cells(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<Cell> colors(const std::vector<Cell>& xy) {
  Blocks b = number_cells(xy);
  dfs(b);
  return dfs2(b);
}

}  // namespace tri::oracle
