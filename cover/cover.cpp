#include "cover/cover.h"

#include <array>
#include <bit>

#include "cover/bittree.h"
#include "lattice/triangle.h"

namespace tri {

Incidence build_incidence(const std::vector<Cell>& cells) {
  Incidence inc;
  inc.set = make_set(cells);
  inc.id_of_slot.assign(size_t(rank_cells(inc.set)), -1);
  std::vector<uint8_t> seen(inc.id_of_slot.size());
  auto id = [&](size_t slot, Cell c) {
    int32_t& k = inc.id_of_slot[slot];
    if (k < 0) {
      k = int32_t(inc.cell_of.size());
      inc.cell_of.push_back(c);
    }
  };
  for (Cell p : cells) {
    size_t sp = member_slot(inc.set, p);
    if (seen[sp]) continue;  // a repeat finds its triangles numbered already
    seen[sp] = 1;
    unsigned m = anchored(around_mask(inc.set, p));
    for (int k = 0; k < 2; ++k) {  // directions 0 and 1, then 3 and 4
      if (!((m >> k) & 1)) continue;
      int d = anchor_dir(k);
      Cell a, b;
      around(p, d, a), around(p, d + 1, b);
      id(sp, p), id(present_slot(inc.set, p, d), a), id(present_slot(inc.set, p, d + 1), b);
      ++inc.triangles;
    }
  }
  inc.cell_tris.resize(inc.cell_of.size());
  for (size_t c = 0; c < inc.cell_of.size(); ++c) {
    unsigned m = around_mask(inc.set, inc.cell_of[c]);
    unsigned tris = m & ((m >> 1) | (m << 5)) & 63;
    inc.cell_tris[c] = uint8_t(tris | unsigned(color_class(inc.cell_of[c])) << 6);
  }
  return inc;
}

std::vector<Cell> run_cover(Incidence& inc, bool by_class) {
  size_t N = inc.cell_of.size();
  int groups = by_class ? 3 : 1;
  // ranked[g][k - 1]: the cells of group g with live count k.
  std::array<std::array<BitTree, 6>, 3> ranked;
  std::array<std::array<size_t, 6>, 3> size{};
  for (int g = 0; g < groups; ++g)
    for (BitTree& b : ranked[size_t(g)]) bt_init(b, N);
  auto group = [&](size_t c) { return by_class ? size_t(inc.cell_tris[c] >> 6) : 0; };
  for (size_t c = 0; c < N; ++c) {
    int k = std::popcount(unsigned(inc.cell_tris[c] & 63));
    bt_insert(ranked[group(c)][size_t(k - 1)], c);
    ++size[group(c)][size_t(k - 1)];
  }
  auto lose = [&](Cell p, int d, int bit) {  // the triangle at bit of p's neighbour d has died
    size_t c = size_t(inc.id_of_slot[present_slot(inc.set, p, d)]);
    size_t g = group(c);
    int k = std::popcount(unsigned(inc.cell_tris[c] & 63));
    bt_erase(ranked[g][size_t(k - 1)], c);
    --size[g][size_t(k - 1)];
    inc.cell_tris[c] = uint8_t(inc.cell_tris[c] & ~(1u << bit));
    if (k > 1) {
      bt_insert(ranked[g][size_t(k - 2)], c);
      ++size[g][size_t(k - 2)];
    }
  };
  std::vector<Cell> removed;
  uint64_t killed = 0;
  while (killed < inc.triangles) {
    // The greatest live count; between classes the greatest class wins ties.
    size_t best_g = 0;
    int best_k = 0;
    for (size_t g = 0; g < size_t(groups); ++g) {
      int k = 6;
      while (k > 0 && size[g][size_t(k - 1)] == 0) --k;
      if (k >= best_k) best_g = g, best_k = k;
    }
    BitTree& from = ranked[best_g][size_t(best_k - 1)];
    size_t r = bt_min(from);
    bt_erase(from, r);
    --size[best_g][size_t(best_k - 1)];
    Cell p = inc.cell_of[r];
    removed.push_back(p);
    unsigned tris = inc.cell_tris[r] & 63;
    killed += unsigned(std::popcount(tris));
    for (; tris; tris &= tris - 1) {
      int d = std::countr_zero(tris);
      lose(p, d, (d + 2) % 6);
      lose(p, (d + 1) % 6, (d + 4) % 6);
    }
  }
  return removed;
}

std::vector<Cell> greedy(const std::vector<Cell>& xy) {
  Incidence inc = build_incidence(xy);
  return run_cover(inc, true);
}

}  // namespace tri
