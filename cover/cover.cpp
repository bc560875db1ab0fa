#include "cover/cover.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "cover/ranked.h"
#include "lattice/triangle.h"
#include "lattice/walk.h"

namespace tri {

namespace {

// The ids follow the input, so in a list in random order whatever is looked
// up around a cell lies anywhere in memory. These fetch it a few cells
// ahead, in steps, each step bringing what the next one reads to find its
// address. Bitmaps only; a table's lookups are left as they are.

// The set's words and ranks of p's row and the rows above and below.
void fetch_words(const CellSet& s, Cell p) {
  if (!s.direct) return;
  prefetch_around(s, p);
  size_t b = bit_index(s, p);
  __builtin_prefetch(&s.base[(b - s.stride) >> 6]);
  __builtin_prefetch(&s.base[b >> 6]);
  __builtin_prefetch(&s.base[(b + s.stride) >> 6]);
}

// The entries of a per-member array around the member p, once its words
// are at hand.
template <class T>
void fetch_slots(const CellSet& s, Cell p, const T& a) {
  if (!s.direct || a.empty()) return;
  size_t b = bit_index(s, p), last = a.size() - 1;
  __builtin_prefetch(a.data() + std::min(rank_at(s, b - s.stride), last));
  __builtin_prefetch(a.data() + std::min(rank_at(s, b), last));
  __builtin_prefetch(a.data() + std::min(rank_at(s, b + s.stride), last));
}

// The list-order build, for sets kept as tables: their slots follow the
// hash, so the set's order would send every neighbour lookup anywhere,
// while the list's order keeps a listed region's tiles at hand.
Incidence build_by_list(const std::vector<Cell>& cells, CellSet set) {
  Incidence inc;
  inc.set = std::move(set);
  inc.id_of_slot.assign(size_t(rank_cells(inc.set)), -1);
  big_vector<uint8_t> seen(inc.id_of_slot.size());
  auto id = [&](size_t slot, Cell c) {
    int32_t& k = inc.id_of_slot[slot];
    if (k < 0) {
      k = int32_t(inc.cell_of.size());
      inc.cell_of.push_back(c);
    }
  };
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i + 32 < cells.size()) fetch_words(inc.set, cells[i + 32]);
    if (i + 16 < cells.size()) {
      fetch_slots(inc.set, cells[i + 16], inc.id_of_slot);
      fetch_slots(inc.set, cells[i + 16], seen);
    }
    Cell p = cells[i];
    size_t sp = member_slot(inc.set, p);
    if (seen[sp]) continue;  // a repeat finds its triangles numbered already
    seen[sp] = 1;
    for_each_anchored(inc.set, p, [&](int d) {  // directions 0 and 1, then 3 and 4
      auto [_, a, b] = corners(p, d);
      id(sp, p), id(present_slot(inc.set, p, d), a), id(present_slot(inc.set, p, d + 1), b);
      ++inc.triangles;
    });
  }
  inc.cell_tris.resize(inc.cell_of.size());
  for (size_t c = 0; c < inc.cell_of.size(); ++c) {
    if (c + 16 < inc.cell_of.size()) prefetch_around(inc.set, inc.cell_of[c + 16]);
    unsigned m = around_mask(inc.set, inc.cell_of[c]);
    unsigned tris = m & ((m >> 1) | (m << 5)) & 63;
    inc.cell_tris[c] = uint8_t(tris | unsigned(color_class(inc.cell_of[c])) << 6);
  }
  return inc;
}

}  // namespace

// The keys run to 6 n, which fits 32 bits for any list of fewer than about
// 700 million cells: half the memory of 64-bit keys.
template <class Key>
Incidence build_by_key(const std::vector<Cell>& cells, CellSet set) {
  Incidence inc;
  inc.set = std::move(set);
  const CellSet& s = inc.set;
  size_t D = size_t(rank_cells(inc.set));
  // A cell's id is the place of its first call in list order, a call being
  // (the anchor's first position, its triangle k, the corner j): key
  // 6 * position + 3 * k + j. So the list is read once, for each member's
  // first position; the rest runs in the set's order, each member taking
  // the least key of the triangles around it, and the ids are the ranks of
  // those keys.
  constexpr uint32_t kUnseen = ~uint32_t{0};
  constexpr Key kNoKey = ~Key{0};
  big_vector<uint32_t> first(D, kUnseen);
  for (size_t i = 0; i < cells.size(); ++i) {
    if (s.direct && i + 32 < cells.size()) {
      size_t b = bit_index(s, cells[i + 32]);
      __builtin_prefetch(&s.words[b >> 6]);
      __builtin_prefetch(&s.base[b >> 6]);
    }
    if (s.direct && i + 12 < cells.size()) __builtin_prefetch(&first[member_slot(s, cells[i + 12])]);
    uint32_t& f = first[member_slot(s, cells[i])];
    if (f == kUnseen) f = uint32_t(i);
  }
  big_vector<Key> least(D, kNoKey);
  for_each_member_bit(s, [&](size_t b, size_t sp) {
    unsigned m = anchored(around_mask_at(s, b));
    for (int k = 0; k < 2; ++k) {
      if (!((m >> k) & 1)) continue;
      int d = anchor_dir(k);
      Key at = Key(Key(first[sp]) * 6 + Key(3 * k));
      size_t corner[3] = {sp, rank_at(s, step_bit(s, b, d)), rank_at(s, step_bit(s, b, d + 1))};
      for (int j = 0; j < 3; ++j) least[corner[j]] = std::min(least[corner[j]], Key(at + Key(j)));
      ++inc.triangles;
    }
  });
  big_vector<uint32_t>().swap(first);
  // Ranks of the least keys: one bit per possible key, and per word the
  // bits before it.
  std::vector<uint64_t> keys((cells.size() * 6 + 63) / 64 + 1, 0);
  for (size_t sp = 0; sp < D; ++sp)
    if (least[sp] != kNoKey) keys[least[sp] >> 6] |= uint64_t{1} << (least[sp] & 63);
  std::vector<uint32_t> before(keys.size());
  size_t N = 0;
  for (size_t w = 0; w < keys.size(); ++w) before[w] = uint32_t(N), N += size_t(std::popcount(keys[w]));
  // Two passes in the set's order, each fetching a few slots ahead what it
  // looks up or writes at random: the ids, then the ids' entries.
  inc.id_of_slot.resize(D);
  constexpr size_t kAhead = 16;
  for (size_t sp = 0; sp < D; ++sp) {
    if (sp + kAhead < D && least[sp + kAhead] != kNoKey) {
      __builtin_prefetch(&keys[least[sp + kAhead] >> 6]);
      __builtin_prefetch(&before[least[sp + kAhead] >> 6]);
    }
    Key k = least[sp];
    inc.id_of_slot[sp] = k == kNoKey ? -1 : int32_t(before[k >> 6] + uint32_t(std::popcount(keys[k >> 6] & ((uint64_t{1} << (k & 63)) - 1))));
  }
  big_vector<Key>().swap(least);
  inc.cell_of.resize(N);
  inc.cell_tris.resize(N);
  for_each_member_bit(s, [&](size_t b, size_t sp) {
    if (sp + kAhead < D && inc.id_of_slot[sp + kAhead] >= 0) {
      size_t later = size_t(inc.id_of_slot[sp + kAhead]);
      __builtin_prefetch(&inc.cell_of[later], 1);
      __builtin_prefetch(&inc.cell_tris[later], 1);
    }
    int32_t id = inc.id_of_slot[sp];
    if (id < 0) return;
    Cell c = cell_at(s, b);
    unsigned m = around_mask_at(s, b);
    unsigned tris = m & ((m >> 1) | (m << 5)) & 63;
    inc.cell_of[size_t(id)] = c;
    inc.cell_tris[size_t(id)] = uint8_t(tris | unsigned(color_class(c)) << 6);
  });
  return inc;
}

Incidence build_incidence(const std::vector<Cell>& cells) {
  CellSet set = make_set(cells);
  if (!set.direct) return build_by_list(cells, std::move(set));
  if (cells.size() < (uint64_t{1} << 32) / 6 - 1) return build_by_key<uint32_t>(cells, std::move(set));
  return build_by_key<uint64_t>(cells, std::move(set));
}

std::vector<Cell> run_cover(Incidence& inc, bool by_class, Progress* progress) {
  size_t N = inc.cell_of.size();
  int groups = by_class ? 3 : 1;
  std::array<Ranked, 3> ranked;  // per group: the cells by live count
  for (int g = 0; g < groups; ++g) rk_init(ranked[size_t(g)], N);
  auto group = [&](size_t c) { return by_class ? size_t(inc.cell_tris[c] >> 6) : 0; };
  for (size_t c = 0; c < N; ++c) rk_insert(ranked[group(c)], std::popcount(unsigned(inc.cell_tris[c] & 63)), c);
  auto lose = [&](Cell p, int d, int bit) {  // the triangle at bit of p's neighbour d has died
    size_t c = size_t(inc.id_of_slot[present_slot(inc.set, p, d)]);
    Ranked& r = ranked[group(c)];
    int k = std::popcount(unsigned(inc.cell_tris[c] & 63));
    rk_erase(r, k, c);
    inc.cell_tris[c] = uint8_t(inc.cell_tris[c] & ~(1u << bit));
    if (k > 1) rk_insert(r, k - 1, c);
  };
  // The next picks are, most of the time, the members that follow the last
  // pick in its ranked set: ahead holds them, and the cells a few places on
  // are fetched step by step.
  constexpr int kAhead = 12;
  size_t ahead[kAhead];
  int have = 0, ahead_k = 0;
  size_t ahead_g = 0;
  auto fetch_ranks = [&](size_t c) {  // the cell_tris and rank lines of c's neighbours
    Cell p = inc.cell_of[c];
    if (!inc.set.direct) return;
    unsigned m = around_mask(inc.set, p);
    for (; m; m &= m - 1) {
      int d = std::countr_zero(m);
      int32_t u = inc.id_of_slot[present_slot(inc.set, p, d)];
      if (u < 0) continue;
      __builtin_prefetch(&inc.cell_tris[size_t(u)]);
      size_t g = by_class ? size_t((color_class(p) + (d & 1 ? 2 : 1)) % 3) : 0;
      __builtin_prefetch(&ranked[g].low[size_t(u) >> 6]);
    }
  };
  std::vector<Cell> removed;
  uint64_t killed = 0;
  progress_total(progress, inc.triangles);
  while (killed < inc.triangles) {
    if (removed.size() % 16384 == 0) progress_at(progress, killed);
    // The greatest live count; between classes the greatest class wins ties.
    size_t best_g = 0;
    int best_k = 0;
    for (size_t g = 0; g < size_t(groups); ++g) {
      int k = 6;
      while (k > 0 && ranked[g].size[size_t(k - 1)] == 0) --k;
      if (k >= best_k) best_g = g, best_k = k;
    }
    Ranked& from = ranked[best_g];
    size_t r = rk_min(from, best_k);
    rk_erase(from, best_k, r);
    if (have > 0 && ahead_g == best_g && ahead_k == best_k && ahead[0] == r) {
      std::copy(ahead + 1, ahead + have, ahead);
      --have;
    } else {
      have = 0, ahead_g = best_g, ahead_k = best_k;
    }
    for (size_t last = have ? ahead[have - 1] : r; have < kAhead; ahead[have++] = last)
      if ((last = rk_next(from, best_k, last)) == kEnd) break;
    if (have > 10) fetch_words(inc.set, inc.cell_of[ahead[10]]);
    if (have > 6) fetch_slots(inc.set, inc.cell_of[ahead[6]], inc.id_of_slot);
    if (have > 3) fetch_ranks(ahead[3]);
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

std::vector<Cell> greedy(const std::vector<Cell>& xy, Progress* progress) {
  Incidence inc = build_incidence(xy);
  return run_cover(inc, true, progress);
}

}  // namespace tri
