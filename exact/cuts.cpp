// Odd cycles of triangles by shortest paths in the cells doubled by
// parity, and the cut each closed walk gives.
#include "exact/cuts.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <unordered_set>

#include "exact/tuning.h"

namespace tri {

namespace {

// Half the sum of the walk's triangle rows, each coefficient and the right
// side rounded up: valid for every 0/1 solution, as the rows are.
Cut cut_of(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& walk) {
  std::vector<std::pair<int32_t, int32_t>> count;  // cell, times in the walk's triangles
  for (int32_t t : walk)
    for (int32_t c : tri[size_t(t)]) count.push_back({c, 1});
  std::sort(count.begin(), count.end());
  Cut cut;
  for (size_t i = 0; i < count.size();) {
    size_t j = i;
    int32_t n = 0;
    while (j < count.size() && count[j].first == count[i].first) n += count[j++].second;
    cut.cells.push_back(count[i].first);
    cut.coef.push_back((n + 1) / 2);
    i = j;
  }
  cut.rhs = int32_t((walk.size() + 1) / 2);
  return cut;
}

double slack(const Cut& cut, const std::vector<double>& x) {
  double left = 0;
  for (size_t i = 0; i < cut.cells.size(); ++i) left += cut.coef[i] * x[size_t(cut.cells[i])];
  return left - cut.rhs;
}

}  // namespace

std::vector<Cut> odd_cycle_cuts(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                                const std::vector<int32_t>& list, const std::vector<double>& fractions, size_t most) {
  size_t n = fractions.size();
  // The library's fractions may stray a little below 0 or be NaN: a
  // negative step would let the shortest walks go round a cycle for ever.
  std::vector<double> x(n);
  for (size_t c = 0; c < n; ++c) x[c] = fractions[c] > 0 ? std::min(fractions[c], 1.0) : 0.0;
  // The weight of stepping from one corner of t to another: what the
  // step adds to the cut's slack, twice over (t's own slack and the third
  // corner's fraction). A closed walk of odd length and weight below 1
  // gives a cut the fractions violate by half the difference.
  std::vector<double> over(tri.size());
  for (size_t t = 0; t < tri.size(); ++t) {
    const auto& c = tri[t];
    over[t] = std::max(0.0, x[size_t(c[0])] + x[size_t(c[1])] + x[size_t(c[2])] - 1);
  }
  // Nodes 2c + parity.
  std::vector<double> dist(2 * n, 2.0);
  std::vector<int32_t> from(2 * n, -1), via(2 * n, -1), touched;
  std::vector<std::pair<double, Cut>> found;
  std::unordered_set<uint64_t> seen;
  using Item = std::pair<double, int32_t>;
  for (size_t u = 0; u < n; ++u) {
    if (x[u] <= kTuning.whole || x[u] >= 1 - kTuning.whole) continue;
    for (int32_t v : touched) dist[size_t(v)] = 2.0, from[size_t(v)] = -1, via[size_t(v)] = -1;
    touched.clear();
    std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
    int32_t start = int32_t(2 * u), goal = int32_t(2 * u + 1);
    dist[size_t(start)] = 0;
    touched.push_back(start);
    heap.push({0.0, start});
    while (!heap.empty()) {
      auto [d, node] = heap.top();
      heap.pop();
      if (d > dist[size_t(node)] || node == goal) {
        if (node == goal) break;
        continue;
      }
      int32_t c = node / 2, parity = node % 2;
      for (int32_t k = first[size_t(c)]; k < first[size_t(c) + 1]; ++k) {
        int32_t t = list[size_t(k)];
        const auto& corners = tri[size_t(t)];
        for (int32_t v : corners) {
          if (v == c) continue;
          int32_t w = corners[0] + corners[1] + corners[2] - c - v;
          double nd = d + over[size_t(t)] + x[size_t(w)];
          int32_t next = 2 * v + (1 - parity);
          if (nd >= 1 - kTuning.whole || nd >= dist[size_t(next)]) continue;
          if (dist[size_t(next)] == 2.0) touched.push_back(next);
          dist[size_t(next)] = nd, from[size_t(next)] = node, via[size_t(next)] = t;
          heap.push({nd, next});
        }
      }
    }
    if (dist[size_t(goal)] >= 1 - kTuning.whole) continue;
    std::vector<int32_t> walk;
    for (int32_t node = goal; node != start; node = from[size_t(node)]) walk.push_back(via[size_t(node)]);
    Cut cut = cut_of(tri, walk);
    double s = slack(cut, x);
    if (s >= -kTuning.whole) continue;
    uint64_t h = 1469598103934665603u;
    for (size_t i = 0; i < cut.cells.size(); ++i) h = (h ^ uint64_t(cut.cells[i] * 4 + cut.coef[i])) * 1099511628211u;
    if (!seen.insert(h).second) continue;
    found.push_back({s, std::move(cut)});
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Cut> cuts;
  for (size_t i = 0; i < found.size() && i < most; ++i) cuts.push_back(std::move(found[i].second));
  return cuts;
}

}  // namespace tri
