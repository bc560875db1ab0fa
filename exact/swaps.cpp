// The weighted swaps: each cell's score (for a cell of the list, the
// weight of the triangles only it hits; for one outside, the weight of the
// whole triangles it would hit), kept up to date around each change.
#include "exact/swaps.h"

#include <algorithm>

#include "exact/tuning.h"

namespace tri {

namespace {

struct Swaps {
  const std::vector<std::array<int32_t, 3>>& tri;
  const std::vector<int32_t>& first;
  const std::vector<int32_t>& list;
  const std::vector<double>& x;
  std::vector<uint8_t>& del;
  std::vector<uint8_t> hits, free;   // per triangle: corners in the list; per cell: may join it
  std::vector<int64_t> weight, score;
  std::vector<int32_t> whole, at;    // the triangles no cell of the list hits, and where each is in whole
  std::vector<int32_t> cells, in;    // the list's cells, and where each is in cells
  std::vector<uint64_t> since;       // per cell: the swap that last changed it
  uint64_t swap = 0, random = 0x9e3779b97f4a7c15u;
  int64_t total = 0;                 // of the weights

  uint64_t next() {
    random += 0x9e3779b97f4a7c15u;
    uint64_t z = random;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

  // Whether a is the better cell to take out of the list than b (or, with
  // join, to put into it): the smaller loss (larger gain), then the
  // fraction that asks for it least (most), then the one unchanged longer,
  // then the lower cell (higher), as a group numbers its cells from the
  // highest position down: the answer keeps the highest positions it can,
  // and the second phase starts from this list.
  bool better(int32_t a, int32_t b, bool join) const {
    if (score[size_t(a)] != score[size_t(b)])
      return join ? score[size_t(a)] > score[size_t(b)] : score[size_t(a)] < score[size_t(b)];
    if (x[size_t(a)] != x[size_t(b)]) return join ? x[size_t(a)] > x[size_t(b)] : x[size_t(a)] < x[size_t(b)];
    if (since[size_t(a)] != since[size_t(b)]) return since[size_t(a)] < since[size_t(b)];
    return join ? a > b : a < b;
  }

  int64_t score_of(int32_t c) const {
    int64_t s = 0;
    int need = del[size_t(c)] ? 1 : 0;
    for (int32_t k = first[size_t(c)]; k < first[size_t(c) + 1]; ++k) {
      int32_t t = list[size_t(k)];
      if (hits[size_t(t)] == need) s += weight[size_t(t)];
    }
    return s;
  }

  // The list's cells, the triangles it leaves whole and the scores, from
  // del as it is; the weights stay.
  void start() {
    size_t n = first.size() - 1;
    hits.assign(tri.size(), 0);
    at.assign(tri.size(), -1);
    whole.clear();
    for (size_t t = 0; t < tri.size(); ++t) {
      for (int32_t c : tri[t]) hits[t] += del[size_t(c)];
      if (hits[t] == 0) at[t] = int32_t(whole.size()), whole.push_back(int32_t(t));
    }
    in.assign(n, -1);
    cells.clear();
    for (size_t c = 0; c < n; ++c)
      if (del[c]) in[c] = int32_t(cells.size()), cells.push_back(int32_t(c));
    free.assign(n, 1);
    score.assign(n, 0);
    rescore();
  }

  void rescore() {
    for (size_t c = 0; c + 1 < first.size(); ++c) score[c] = score_of(int32_t(c));
  }

  void mark_neighbours(int32_t c) {
    for (int32_t k = first[size_t(c)]; k < first[size_t(c) + 1]; ++k)
      for (int32_t v : tri[size_t(list[size_t(k)])]) free[size_t(v)] = 1;
  }

  void take_out(int32_t u) {
    del[size_t(u)] = 0;
    int32_t last = cells.back();
    cells[size_t(in[size_t(u)])] = last, in[size_t(last)] = in[size_t(u)];
    cells.pop_back();
    for (int32_t k = first[size_t(u)]; k < first[size_t(u) + 1]; ++k) {
      int32_t t = list[size_t(k)];
      int64_t wt = weight[size_t(t)];
      if (--hits[size_t(t)] == 0) {
        at[size_t(t)] = int32_t(whole.size());
        whole.push_back(t);
        for (int32_t v : tri[size_t(t)])
          if (v != u) score[size_t(v)] += wt;
      } else if (hits[size_t(t)] == 1) {
        for (int32_t v : tri[size_t(t)])
          if (del[size_t(v)]) score[size_t(v)] += wt;
      }
    }
    score[size_t(u)] = score_of(u);
    mark_neighbours(u);
    free[size_t(u)] = 0;
    since[size_t(u)] = swap;
  }

  void put_in(int32_t v) {
    del[size_t(v)] = 1;
    in[size_t(v)] = int32_t(cells.size());
    cells.push_back(v);
    for (int32_t k = first[size_t(v)]; k < first[size_t(v) + 1]; ++k) {
      int32_t t = list[size_t(k)];
      int64_t wt = weight[size_t(t)];
      if (++hits[size_t(t)] == 1) {
        int32_t last = whole.back();
        whole[size_t(at[size_t(t)])] = last, at[size_t(last)] = at[size_t(t)];
        whole.pop_back();
        for (int32_t o : tri[size_t(t)])
          if (o != v) score[size_t(o)] -= wt;
      } else if (hits[size_t(t)] == 2) {
        for (int32_t o : tri[size_t(t)])
          if (o != v && del[size_t(o)]) score[size_t(o)] -= wt;
      }
    }
    score[size_t(v)] = score_of(v);
    mark_neighbours(v);
    since[size_t(v)] = swap;
  }

  // The whole triangles weigh one more each; past a mean weight the
  // weights shrink, so that old history fades.
  void weigh() {
    for (int32_t t : whole) {
      ++weight[size_t(t)];
      for (int32_t v : tri[size_t(t)]) ++score[size_t(v)];
    }
    total += int64_t(whole.size());
    if (total <= kTuning.swap_mean_weight * int64_t(tri.size())) return;
    total = 0;
    for (int64_t& w : weight) w = std::max<int64_t>(1, w * 3 / 10), total += w;
    rescore();
  }
};

}  // namespace

void shorten_cover(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                   const std::vector<int32_t>& list, const std::vector<double>& x, int64_t target, uint64_t most,
                   std::vector<uint8_t>& del, uint64_t& work) {
  size_t n = first.size() - 1;
  if (std::count(del.begin(), del.end(), uint8_t(1)) <= target || most == 0) return;
  Swaps s{tri, first, list, x, del, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  s.weight.assign(tri.size(), 1);
  s.total = int64_t(tri.size());
  s.since.assign(n, 0);
  s.start();
  uint64_t used = 4 * (n + tri.size());
  std::vector<uint8_t> best = del;
  size_t shortest = s.cells.size();
  int32_t tabu = -1;
  std::vector<int32_t> trail;  // the cells changed since the last shortest list, in order
  while (used < most) {
    if (s.whole.empty()) {
      if (s.cells.size() < shortest) shortest = s.cells.size(), best = del, used += n;
      trail.clear();
      if (int64_t(shortest) <= target || s.cells.empty()) break;
      // One cell fewer: the one whose going leaves the least weight whole.
      int32_t u = s.cells[0];
      for (int32_t c : s.cells)
        if (s.better(c, u, false)) u = c;
      s.take_out(u);
      trail.push_back(u);
      used += s.cells.size();
      continue;
    }
    ++s.swap;
    // In: a corner of a whole triangle, one whose neighbourhood changed
    // since it left when there is one.
    int32_t t = s.whole[size_t(s.next() % s.whole.size())];
    int32_t v = -1;
    for (int pass = 0; pass < 2 && v < 0; ++pass)
      for (int32_t c : tri[size_t(t)])
        if ((pass == 1 || s.free[size_t(c)]) && (v < 0 || s.better(c, v, true))) v = c;
    s.put_in(v);
    trail.push_back(v);
    // Out: the best cell of the list around the one just put in (not that
    // one), as a cell it relieves leaves the least whole; the best of a
    // sample of the list when none is around.
    int32_t u = -1;
    auto consider = [&](int32_t c) {
      if (c != v && c != tabu && s.del[size_t(c)] && (u < 0 || s.better(c, u, false))) u = c;
    };
    for (int32_t k = first[size_t(v)]; k < first[size_t(v) + 1]; ++k)
      for (int32_t c : tri[size_t(list[size_t(k)])]) consider(c);
    for (int i = 0; i < kTuning.swap_sample && u < 0; ++i) consider(s.cells[size_t(s.next() % s.cells.size())]);
    if (u >= 0) s.take_out(u), trail.push_back(u);
    tabu = v;
    // Too many triangles left whole: the swaps have wandered off, and go
    // on from the shortest list, with the weights learnt so far.
    if (s.whole.size() > kTuning.swap_wander) {
      for (size_t i = trail.size(); i-- > 0;) {
        if (del[size_t(trail[i])]) s.take_out(trail[i]);
        else s.put_in(trail[i]);
      }
      used += 64 * trail.size();
      trail.clear();
      continue;
    }
    s.weigh();
    used += uint64_t(kTuning.swap_sample) + 64 + 3 * s.whole.size();
  }
  del = std::move(best);
  work += used;
}

}  // namespace tri
