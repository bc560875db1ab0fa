// The first list of the fewest along any narrow order (exact/strip.h):
// the frontier's dense table with, per state, its fewest deletions and
// the rank of its partial list among those of all states. Two lists over
// the same cells compare at the lowest cell in which they differ (the list
// that keeps it goes first), whatever is decided after, so the ranks are
// kept as a sorted run of the distinct partial lists with, between
// neighbours, the lowest cell in which they differ; the lowest cell in
// which any two differ is then the least of those between them. A cell
// leaving the frontier splits the run where such a cell lies above it.
// The lists themselves are kept for the way back as a tree of the deleted
// cells that left the frontier, a node per distinct list, collected when
// it grows. O(cells * 2^frontier) time; memory two words per state and
// the tree, whose lists mostly meet a few frontier widths back.
#include <algorithm>

#include "exact/strip.h"
#include "exact/tuning.h"

namespace tri {

namespace {

using namespace strip;

// The deleted cells that left the frontier, as a tree: a node's parent is
// older; -1 is the empty list.
struct Chains {
  std::vector<int32_t> up, cell;
  size_t live = 0;  // nodes kept by the last collection
};

// A frontier state: its fewest deletions (kNone: no list) and the rank,
// or rank code, of its partial list, side by side for one load.
struct Entry {
  int32_t count, rank;
};

// The sorted run of the states' distinct partial lists: differ[i] is the
// lowest cell in which list i and list i + 1 differ, node[i] list i in
// the tree.
struct Ranks {
  std::vector<int32_t> differ, node;
  std::vector<int32_t> block;  // per list: lists in one block differ only above the leaving cell
  std::vector<int32_t> to;     // per list and the leaving cell kept or deleted: its new rank
  std::vector<int32_t> next_differ, next_node;
  size_t size = 1;
};

// Drops the nodes no list reaches, keeping their order. O(nodes).
void collect(Chains& h, Ranks& k) {
  std::vector<int32_t> to(h.up.size(), -1);
  for (size_t i = 0; i < k.size; ++i)
    for (int32_t x = k.node[i]; x >= 0 && to[size_t(x)] < 0; x = h.up[size_t(x)]) to[size_t(x)] = 0;
  int32_t n = 0;
  for (size_t x = 0; x < h.up.size(); ++x) {
    if (to[x] < 0) continue;
    int32_t up = h.up[x];
    h.up[size_t(n)] = up < 0 ? -1 : to[size_t(up)];
    h.cell[size_t(n)] = h.cell[x];
    to[x] = n++;
  }
  h.up.resize(size_t(n)), h.cell.resize(size_t(n));
  h.live = size_t(n);
  for (size_t i = 0; i < k.size; ++i) k.node[i] = k.node[i] < 0 ? -1 : to[size_t(k.node[i])];
}

// The least of differ[a .. b).
int32_t least(const std::vector<int32_t>& differ, int32_t a, int32_t b) {
  int32_t m = kNone;
  for (int32_t i = a; i < b; ++i) m = std::min(m, differ[size_t(i)]);
  return m;
}

// Of two candidates for one state, count first, l kept (rank rk) and l
// deleted (rank rd): true when the one deleting l goes first. Of equal
// counts the lists differ lowest in l (they are in one block: the one
// keeping it goes first) or below it, where their ranks tell.
inline bool deleted_first(int32_t kept, int32_t del, int32_t rk, int32_t rd, const Ranks& k) {
  return del < kept || (del == kept && rd < rk && k.block[size_t(rk)] != k.block[size_t(rd)]);
}

// The block of each list of the run: lists in one block differ only
// above u. O(lists).
void blocks_of(Ranks& k, int32_t u) {
  k.block.resize(k.size);
  int32_t b = 0;
  for (size_t r = 0; r < k.size; ++r) {
    k.block[r] = b;
    if (r + 1 < k.size && k.differ[r] < u) ++b;
  }
}

// The states' ranks after a fold: each state holds twice its rank before
// it, plus one where u went, until mapped through k.to. O(2^w).
void map_ranks(std::vector<Entry>& t, const Ranks& k, uint64_t size) {
  for (uint64_t mask = 0; mask < size; ++mask)
    if (t[mask].count != kNone) t[mask].rank = k.to[size_t(t[mask].rank)];
}

// The new run once u has left: block by block, the lists keeping u,
// then those deleting it; k.to then maps a state's rank code to its rank.
// O(lists).
void renew(Chains& h, Ranks& k, int32_t u) {
  k.next_differ.clear(), k.next_node.clear();
  int32_t made = 0, last = -1, last_bit = 0;
  for (size_t s = 0; s < k.size;) {
    size_t e = s;
    while (e < k.size && k.block[e] == k.block[s]) ++e;
    for (int32_t bit = 0; bit < 2; ++bit)
      for (size_t r = s; r < e; ++r) {
        int32_t& t = k.to[2 * r + size_t(bit)];
        if (t < 0) continue;
        if (made > 0) {
          bool split = k.block[size_t(last)] == k.block[r] && last_bit != bit;  // u tells them apart
          k.next_differ.push_back(split ? u : least(k.differ, last, int32_t(r)));
        }
        int32_t x = k.node[r];
        if (bit) x = int32_t(h.up.size()), h.up.push_back(k.node[r]), h.cell.push_back(u);
        k.next_node.push_back(x);
        t = made++, last = int32_t(r), last_bit = bit;
      }
    s = e;
  }
  std::swap(k.differ, k.next_differ), std::swap(k.node, k.next_node);
  k.size = size_t(made);
}


// Cell u leaves the frontier, at table width w over slot bit lb: each
// state without lb takes the better of its two candidates, count first,
// and the lists are ranked anew with u in them. O(2^w + lists).
void fold(std::vector<Entry>& t, Chains& h, Ranks& k, int32_t u, uint64_t lb,
          uint64_t size) {
  blocks_of(k, u);
  k.to.assign(2 * k.size, -1);
  for (uint64_t high = 0; high < size; high += 2 * lb)
    for (uint64_t mask = high; mask < high + lb; ++mask) {
      int32_t kept = t[mask].count, del = t[mask | lb].count;
      t[mask | lb].count = kNone;
      if (del == kNone) {
        if (kept != kNone) k.to[size_t(t[mask].rank = 2 * t[mask].rank)] = 0;
        continue;
      }
      int32_t rk = t[mask].rank, rd = t[mask | lb].rank;
      bool deleted = deleted_first(kept, del, rk, rd, k);
      if (deleted) t[mask].count = del;
      t[mask].rank = deleted ? 2 * rd + 1 : 2 * rk;
      k.to[size_t(t[mask].rank)] = 0;
    }
  renew(h, k, u);
  map_ranks(t, k, size);
}

// A cell's turn and the one cell leaving after it (slot l, another slot)
// in one pass: per state without either bit, the new cell deleted or kept
// (when no triangle it closes is left whole), each then folded over l.
// The ranks read are mapped through from (the fold before, not yet
// mapped); those written wait for k.to. O(2^w + lists).
// Pairs: the triangles the new cell closes, their number fixed when
// Fixed is 0 or more (the inner test unrolled) or any when it is -1.
template <int Fixed>
void turn_and_fold(std::vector<Entry>& t, Ranks& k,
                   const std::vector<int32_t>* from, const std::vector<uint64_t>& pairs, int32_t s, int32_t l,
                   uint64_t size) {
  uint64_t bit = uint64_t(1) << s, lb = uint64_t(1) << l;
  int32_t lo = std::min(s, l), hi = std::max(s, l);
  std::array<uint64_t, Fixed < 0 ? 1 : Fixed + 1> need{};
  if constexpr (Fixed >= 0) std::copy_n(pairs.begin(), Fixed, need.begin());
  auto whole = [&](uint64_t mask) {  // a triangle the new cell closes left whole
    bool bad = false;
    if constexpr (Fixed >= 0)
      for (int j = 0; j < Fixed; ++j) bad = bad || (mask & need[size_t(j)]) == 0;
    else
      for (uint64_t both : pairs) bad = bad || (mask & both) == 0;
    return bad;
  };
  k.to.assign(2 * k.size, -1);
  for (uint64_t i = 0; i < size / 4; ++i) {
    // i with zero bits put in at lo and at hi.
    uint64_t mask = ((i >> lo) << (lo + 1)) | (i & ((uint64_t(1) << lo) - 1));
    mask = ((mask >> hi) << (hi + 1)) | (mask & ((uint64_t(1) << hi) - 1));
    int32_t kept = t[mask].count, del = t[mask | lb].count;
    if (kept == kNone && del == kNone) continue;
    t[mask | lb].count = kNone;
    int32_t rk = kept == kNone ? 0 : t[mask].rank, rd = del == kNone ? 0 : t[mask | lb].rank;
    if (from) rk = kept == kNone ? 0 : (*from)[size_t(rk)], rd = del == kNone ? 0 : (*from)[size_t(rd)];
    // The new cell deleted: both candidates stand.
    bool d = deleted_first(kept, del, rk, rd, k);
    int32_t r1 = d ? 2 * rd + 1 : 2 * rk;
    t[mask | bit].count = (d ? del : kept) + 1, t[mask | bit].rank = r1;
    k.to[size_t(r1)] = 0;
    // The new cell kept: a candidate whose state leaves a triangle whole
    // falls.
    bool ok_kept = kept != kNone && !whole(mask), ok_del = del != kNone && !whole(mask | lb);
    int32_t ck = ok_kept ? kept : kNone, cd = ok_del ? del : kNone;
    if (cd == kNone && ck == kNone) {
      t[mask].count = kNone;
      continue;
    }
    bool d0 = cd != kNone && deleted_first(ck, cd, rk, rd, k);
    int32_t r0 = d0 ? 2 * rd + 1 : 2 * rk;
    t[mask].count = d0 ? cd : ck, t[mask].rank = r0;
    k.to[size_t(r0)] = 0;
  }
}

}  // namespace

RankedPlan ranked_plan(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                       const std::vector<int32_t>& list, uint64_t most) {
  RankedPlan r;
  if (first.size() <= 1) {
    r.fits = true;
    return r;
  }
  size_t n = first.size() - 1;
  // Breadth first from cell 0, and when that is not twice too wide (from
  // an end the frontier is about half as wide), from either end of the
  // group, the positions' own order and the narrowest first from an end;
  // the cheapest that fits, one plan held at a time besides it.
  uint64_t pass = n + 3 * tri.size();
  std::vector<int32_t> order = breadth_first(tri, first, list, 0);
  Plan q = plan_of(tri, first, list, order, 2 * kTuning.ranked_widest);
  r.look = 2 * pass;
  if (q.widest > 2 * kTuning.ranked_widest) return r;
  r.look += 8 * pass;  // the narrowest order counted as two passes
  auto keep = [&]() {
    // A state's turn and fold with its two ranks costs about four plain
    // updates, the runs of ranks and their chains a share more.
    uint64_t cost = steps_of(4 * q.work);
    if (q.widest <= kTuning.ranked_widest && r.look + cost <= most && (!r.fits || cost < r.cost))
      r.plan = std::move(q), r.cost = cost, r.fits = true;
  };
  keep();
  for (int from = 0; from < 2; ++from) {
    order = breadth_first(tri, first, list, order.back());
    q = plan_of(tri, first, list, order, kTuning.ranked_widest);
    keep();
  }
  int32_t end = order.back();
  for (size_t i = 0; i < n; ++i) order[i] = int32_t(i);
  q = plan_of(tri, first, list, order, kTuning.ranked_widest);
  keep();
  order = narrowest_first(tri, first, list, end);
  q = plan_of(tri, first, list, order, kTuning.ranked_widest);
  keep();
  return r;
}

StripResult strip_ranked(const RankedPlan& plan, const std::vector<std::array<int32_t, 3>>& tri,
                         const std::vector<int32_t>& first, const std::vector<int32_t>& list) {
  StripResult r;
  r.work = plan.look + plan.cost;
  if (!plan.fits || first.size() <= 1) {
    r.done = plan.fits;
    return r;
  }
  size_t n = first.size() - 1;
  const Plan& p = plan.plan;
  std::vector<Entry> t(size_t(1) << p.widest, Entry{kNone, 0});
  std::vector<int32_t> slot(n, -1);
  std::vector<uint64_t> pairs;
  Chains h;
  Ranks k;
  k.node.assign(1, -1);
  t[0].count = 0;
  std::vector<int32_t> from;  // the last fold's map of rank codes, while mapped is false
  bool mapped = true;
  for (const Move& m : p.moves) {
    slot[size_t(m.cell)] = m.slot;
    uint64_t bit = uint64_t(1) << m.slot, size = uint64_t(1) << m.width;
    closing(p, tri, first, list, m, slot, pairs);
    // The common turn along a band, one cell in and one out at the same
    // width, in one pass over the table, its ranks mapped in the next.
    const Leave* one = m.leave_to - m.leave_from == 1 ? &p.leave[size_t(m.leave_from)] : nullptr;
    if (one && one->slot != m.slot && one->width == m.width) {
      if (!mapped) std::swap(from, k.to);
      blocks_of(k, one->cell);
      const std::vector<int32_t>* codes = mapped ? nullptr : &from;
      switch (pairs.size()) {
        case 0: turn_and_fold<0>(t, k, codes, pairs, m.slot, one->slot, size); break;
        case 1: turn_and_fold<1>(t, k, codes, pairs, m.slot, one->slot, size); break;
        case 2: turn_and_fold<2>(t, k, codes, pairs, m.slot, one->slot, size); break;
        case 3: turn_and_fold<3>(t, k, codes, pairs, m.slot, one->slot, size); break;
        default: turn_and_fold<-1>(t, k, codes, pairs, m.slot, one->slot, size);
      }
      renew(h, k, one->cell);
      mapped = false;
      if (h.up.size() > 2 * h.live + 4096) collect(h, k);
      continue;
    }
    if (!mapped) map_ranks(t, k, size), mapped = true;  // no state lies past the width
    for (uint64_t high = 0; high < size; high += 2 * bit)
      for (uint64_t mask = high; mask < high + bit; ++mask) {
        int32_t v = t[mask].count;
        if (v == kNone) continue;
        bool keep = true;
        for (uint64_t both : pairs) keep = keep && (mask & both) != 0;
        t[mask | bit].count = v + 1, t[mask | bit].rank = t[mask].rank;
        if (!keep) t[mask].count = kNone;
      }
    for (int32_t j = m.leave_from; j < m.leave_to; ++j) {
      const Leave& l = p.leave[size_t(j)];
      fold(t, h, k, l.cell, uint64_t(1) << l.slot, uint64_t(1) << l.width);
    }
    if (h.up.size() > 2 * h.live + 4096) collect(h, k);
  }
  if (!mapped) map_ranks(t, k, 1);
  r.fewest = t[0].count;
  r.del.assign(n, 0);
  for (int32_t x = k.node[size_t(t[0].rank)]; x >= 0; x = h.up[size_t(x)]) r.del[size_t(h.cell[size_t(x)])] = 1;
  r.done = true;
  return r;
}


StripResult strip_ranked(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                         const std::vector<int32_t>& list, uint64_t most) {
  return strip_ranked(ranked_plan(tri, first, list, most), tri, first, list);
}

}  // namespace tri
