// The strip's orders and plans (exact/strip_plan.h): breadth first
// through shared triangles, and the slots a dense table over the frontier
// gives each cell along an order. O(cells + triangles).
#include "exact/strip_plan.h"

#include <algorithm>
#include <functional>
#include <queue>

#include "exact/tuning.h"

namespace tri::strip {

namespace {

// The cells sharing a triangle with c, visited by f once per triangle.
template <class F>
void neighbours(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                const std::vector<int32_t>& list, int32_t c, F f) {
  for (int32_t k = first[size_t(c)]; k < first[size_t(c) + 1]; ++k)
    for (int32_t u : tri[size_t(list[size_t(k)])])
      if (u != c) f(u);
}

}  // namespace

// Breadth first from start through shared triangles, then from each cell
// not reached, lowest first.
std::vector<int32_t> breadth_first(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                                   const std::vector<int32_t>& list, int32_t start) {
  size_t n = first.size() - 1;
  std::vector<uint8_t> seen(n, 0);
  std::vector<int32_t> order;
  order.reserve(n);
  for (size_t next = 0; order.size() < n;) {
    if (seen[size_t(start)]) {
      while (seen[next]) ++next;
      start = int32_t(next);
    }
    seen[size_t(start)] = 1;
    order.push_back(start);
    for (size_t i = order.size() - 1; i < order.size(); ++i)
      neighbours(tri, first, list, order[i], [&](int32_t u) {
        if (!seen[size_t(u)]) seen[size_t(u)] = 1, order.push_back(u);
      });
  }
  return order;
}

std::vector<int32_t> narrowest_first(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                                     const std::vector<int32_t>& list, int32_t start) {
  size_t n = first.size() - 1;
  // Each cell's distinct neighbours, and how many of them are not taken.
  std::vector<int32_t> at(n + 1, 0), adj;
  for (size_t c = 0; c < n; ++c) {
    at[c] = int32_t(adj.size());
    neighbours(tri, first, list, int32_t(c), [&](int32_t u) {
      if (std::find(adj.begin() + at[c], adj.end(), u) == adj.end()) adj.push_back(u);
    });
  }
  at[n] = int32_t(adj.size());
  std::vector<int32_t> open(n), met(n, -1);
  for (size_t c = 0; c < n; ++c) open[c] = at[c + 1] - at[c];
  std::vector<uint8_t> taken(n, 0);
  // The frontier's change were v taken next: v joins it when it has
  // neighbours left, each taken neighbour with v its last one leaves it.
  auto change = [&](int32_t v) {
    int32_t d = open[size_t(v)] > 0;
    for (int32_t k = at[size_t(v)]; k < at[size_t(v) + 1]; ++k) {
      int32_t u = adj[size_t(k)];
      d -= taken[size_t(u)] && open[size_t(u)] == 1;
    }
    return d;
  };
  // A cell's entry is pushed again only when its change falls below the
  // one pushed last; one that rose is found out when it comes up.
  using Entry = std::array<int64_t, 3>;  // change, when met, cell: least first
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  std::vector<int32_t> pushed(n, 2);
  std::vector<int32_t> order;
  order.reserve(n);
  int64_t clock = 0;
  auto meet = [&](int32_t v) {
    if (met[size_t(v)] < 0) met[size_t(v)] = int32_t(clock++);
    int32_t d = change(v);
    if (d < pushed[size_t(v)]) pushed[size_t(v)] = d, heap.push({d, met[size_t(v)], v});
  };
  for (size_t next = 0; order.size() < n;) {
    if (taken[size_t(start)]) {
      while (taken[next]) ++next;
      start = int32_t(next);
    }
    meet(start);
    while (!heap.empty()) {
      auto [d, when, v] = heap.top();
      heap.pop();
      if (taken[size_t(v)] || d != pushed[size_t(v)]) continue;
      if (int32_t now = change(int32_t(v)); now != d) {
        pushed[size_t(v)] = now, heap.push({now, when, v});
        continue;
      }
      taken[size_t(v)] = 1;
      order.push_back(int32_t(v));
      for (int32_t k = at[size_t(v)]; k < at[size_t(v) + 1]; ++k) --open[size_t(adj[size_t(k)])];
      // Taking v lowers the change of its neighbours, and of those of its
      // taken neighbours.
      for (int32_t k = at[size_t(v)]; k < at[size_t(v) + 1]; ++k) {
        int32_t u = adj[size_t(k)];
        if (!taken[size_t(u)]) {
          meet(u);
          continue;
        }
        for (int32_t j = at[size_t(u)]; j < at[size_t(u) + 1]; ++j)
          if (!taken[size_t(adj[size_t(j)])] && met[size_t(adj[size_t(j)])] >= 0) meet(adj[size_t(j)]);
      }
    }
  }
  return order;
}

// The slots, widths, work and bits of the programme along order.
Plan plan_of(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
             const std::vector<int32_t>& list, const std::vector<int32_t>& order, int32_t widest) {
  size_t n = order.size();
  std::vector<int32_t> at(n), last(n);
  for (size_t i = 0; i < n; ++i) at[size_t(order[i])] = int32_t(i);
  for (size_t c = 0; c < n; ++c) {
    last[c] = at[c];
    neighbours(tri, first, list, int32_t(c), [&](int32_t u) { last[c] = std::max(last[c], at[size_t(u)]); });
  }
  std::vector<int32_t> ends(n + 1, 0), by_end(n);  // the cells leaving after step i
  for (size_t c = 0; c < n; ++c) ++ends[size_t(last[c]) + 1];
  for (size_t i = 0; i < n; ++i) ends[i + 1] += ends[i];
  std::vector<int32_t> fill(ends.begin(), ends.end() - 1);
  for (size_t c = 0; c < n; ++c) by_end[size_t(fill[size_t(last[c])]++)] = int32_t(c);
  Plan p;
  p.closes.resize(tri.size());
  for (size_t t = 0; t < tri.size(); ++t) {
    uint8_t k = 0;
    for (uint8_t j = 1; j < 3; ++j)
      if (at[size_t(tri[t][j])] > at[size_t(tri[t][k])]) k = j;
    p.closes[t] = k;
  }
  std::vector<uint8_t> used;  // per slot
  std::vector<int32_t> slot(n, -1);
  int32_t width = 0;
  for (size_t i = 0; i < n; ++i) {
    int32_t v = order[i];
    int32_t s = int32_t(std::find(used.begin(), used.end(), 0) - used.begin());
    if (size_t(s) == used.size()) used.push_back(0);
    used[size_t(s)] = 1, slot[size_t(v)] = s;
    width = std::max(width, s + 1);
    p.widest = std::max(p.widest, width);
    if (p.widest > widest) return p;
    Move m{v, s, width, int32_t(p.leave.size()), 0};
    p.work += uint64_t(1) << width;
    for (int32_t k = ends[i]; k < ends[i + 1]; ++k) {
      int32_t u = by_end[size_t(k)];
      p.leave.push_back({u, slot[size_t(u)], width, p.bits});
      p.bits += uint64_t(1) << (width - 1);
      p.work += uint64_t(1) << width;
      used[size_t(slot[size_t(u)])] = 0;
      while (width > 0 && !used[size_t(width - 1)]) --width;
    }
    m.leave_to = int32_t(p.leave.size());
    p.moves.push_back(m);
  }
  return p;
}

void closing(const Plan& p, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
             const std::vector<int32_t>& list, const Move& m, const std::vector<int32_t>& slot,
             std::vector<uint64_t>& pairs) {
  pairs.clear();
  for (int32_t k = first[size_t(m.cell)]; k < first[size_t(m.cell) + 1]; ++k) {
    const auto& t = tri[size_t(list[size_t(k)])];
    if (t[p.closes[size_t(list[size_t(k)])]] != m.cell) continue;
    uint64_t both = 0;
    for (int32_t u : t)
      if (u != m.cell) both |= uint64_t(1) << slot[size_t(u)];
    pairs.push_back(both);
  }
}

// Table updates in steps: an update is a few instructions on a table in
// cache, a search step a node's share of a pass.
uint64_t steps_of(uint64_t updates) { return updates / kTuning.strip_updates + 1; }

}  // namespace tri::strip
