#include "draw/panels.h"

#include <algorithm>

namespace tri {

namespace {

// The distinct values of one coordinate, through a small open-addressing
// table, then sorted: a dense instance has few distinct x or y.
template <class Get>
std::vector<int32_t> distinct_values(const CellSet& set, Get get) {
  std::vector<int64_t> table(64, INT64_MIN);
  size_t used = 0;
  std::vector<int32_t> out;
  for_each_cell(set, [&](Cell c) {
    int64_t v = get(c);
    size_t mask = table.size() - 1, i = size_t(mix64(uint64_t(v)) & mask);
    while (table[i] != INT64_MIN && table[i] != v) i = (i + 1) & mask;
    if (table[i] == v) return;
    table[i] = v;
    out.push_back(int32_t(v));
    if (2 * ++used <= table.size()) return;
    std::vector<int64_t> bigger(table.size() * 2, INT64_MIN);
    for (int64_t w : table) {
      if (w == INT64_MIN) continue;
      size_t j = size_t(mix64(uint64_t(w)) & (bigger.size() - 1));
      while (bigger[j] != INT64_MIN) j = (j + 1) & (bigger.size() - 1);
      bigger[j] = w;
    }
    table.swap(bigger);
  });
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::vector<int32_t> cut_axis(const std::vector<int32_t>& v) {
  if (v.empty()) return {0};
  int64_t extent = int64_t(v.back()) - v.front();
  int64_t least = std::max(kMinGap, extent / 16);
  std::vector<std::pair<int64_t, size_t>> gaps;  // width, the index after it
  int64_t empty = 0;
  for (size_t m = 1; m < v.size(); ++m) {
    int64_t gap = int64_t(v[m]) - v[m - 1];
    if (gap < least) continue;
    gaps.push_back({gap, m});
    empty += gap;
  }
  std::vector<int32_t> cuts = {v.front()};
  if (2 * empty <= extent) return cuts;
  // The widest first, the leftmost among equals.
  std::sort(gaps.begin(), gaps.end(), [](auto a, auto b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  gaps.resize(std::min(gaps.size(), size_t(kMaxCuts)));
  std::sort(gaps.begin(), gaps.end(), [](auto a, auto b) { return a.second < b.second; });
  for (auto [gap, m] : gaps) cuts.push_back(v[m]);
  return cuts;
}

Panels make_panels(const CellSet& set) {
  Panels p;
  p.xcut = cut_axis(distinct_values(set, [](Cell c) { return c.x; }));
  p.ycut = cut_axis(distinct_values(set, [](Cell c) { return c.y; }));
  p.cols = int(p.xcut.size());
  p.rows = int(p.ycut.size());
  p.at.assign(size_t(p.cols * p.rows), -1);
  // Number the blocks that hold cells in reading order, then take the
  // bounds of each.
  std::vector<char> used(p.at.size(), 0);
  for_each_cell(set, [&](Cell c) { used[block_of(p, c)] = 1; });
  for (size_t b = 0; b < used.size(); ++b) {
    if (!used[b]) continue;
    p.at[b] = int(p.list.size());
    Panel q;
    q.col = int(b % size_t(p.cols));
    q.row = int(b / size_t(p.cols));
    q.lo = INT64_MAX, q.hi = INT64_MIN;
    q.bottom = q.x0 = INT32_MAX, q.top = q.x1 = INT32_MIN;
    p.list.push_back(q);
  }
  for_each_cell(set, [&](Cell c) {
    Panel& q = p.list[size_t(panel_of(p, c))];
    int64_t px = 2 * int64_t(c.x) + c.y;
    q.lo = std::min(q.lo, px), q.hi = std::max(q.hi, px);
    q.bottom = std::min(q.bottom, c.y), q.top = std::max(q.top, c.y);
    q.x0 = std::min(q.x0, c.x), q.x1 = std::max(q.x1, c.x);
    ++q.cells;
  });
  return p;
}

}  // namespace tri
