#include "draw/panels.h"

#include <algorithm>
#include <bit>

namespace tri {

namespace {

// The distinct values of one coordinate, ascending: bits over the range
// when it is known to be small (a bitmap set's box), else a small
// open-addressing table and a sort (a dense instance has few distinct x or y).
struct Values {
  int64_t base = 0;
  std::vector<uint64_t> bits;  // bit v - base, when the range is known
  std::vector<int64_t> table;  // the values, INT64_MIN for free, otherwise
  std::vector<int32_t> found;  // in the order first met, for the table
};

Values over(int64_t base, uint64_t range) {
  Values v;
  if (range > 0) {
    v.base = base;
    v.bits.assign(size_t(range / 64 + 1), 0);
  } else {
    v.table.assign(64, INT64_MIN);
  }
  return v;
}

void add(Values& v, int32_t x) {
  if (!v.bits.empty()) {
    uint64_t i = uint64_t(x - v.base);
    v.bits[i >> 6] |= uint64_t{1} << (i & 63);
    return;
  }
  size_t mask = v.table.size() - 1, i = size_t(mix64(uint64_t(int64_t(x))) & mask);
  while (v.table[i] != INT64_MIN && v.table[i] != x) i = (i + 1) & mask;
  if (v.table[i] == x) return;
  v.table[i] = x;
  v.found.push_back(x);
  if (2 * v.found.size() <= v.table.size()) return;
  std::vector<int64_t> bigger(v.table.size() * 2, INT64_MIN);
  for (int64_t w : v.table) {
    if (w == INT64_MIN) continue;
    size_t j = size_t(mix64(uint64_t(w)) & (bigger.size() - 1));
    while (bigger[j] != INT64_MIN) j = (j + 1) & (bigger.size() - 1);
    bigger[j] = w;
  }
  v.table.swap(bigger);
}

std::vector<int32_t> sorted(Values& v) {
  if (v.bits.empty()) {
    std::sort(v.found.begin(), v.found.end());
    return std::move(v.found);
  }
  std::vector<int32_t> out;
  for (size_t i = 0; i < v.bits.size(); ++i)
    for (uint64_t w = v.bits[i]; w; w &= w - 1)
      out.push_back(int32_t(v.base + int64_t(i * 64 + size_t(std::countr_zero(w)))));
  return out;
}

void widen(Panel& q, Cell c) {
  int64_t px = 2 * int64_t(c.x) + c.y;
  q.lo = std::min(q.lo, px), q.hi = std::max(q.hi, px);
  q.bottom = std::min(q.bottom, c.y), q.top = std::max(q.top, c.y);
  q.x0 = std::min(q.x0, c.x), q.x1 = std::max(q.x1, c.x);
  ++q.cells;
}

Panel empty_panel() {
  Panel q;
  q.lo = INT64_MAX, q.hi = INT64_MIN;
  q.bottom = q.x0 = INT32_MAX, q.top = q.x1 = INT32_MIN;
  return q;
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
  std::sort(gaps.begin(), gaps.end(),
            [](auto a, auto b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  gaps.resize(std::min(gaps.size(), size_t(kMaxCuts)));
  std::sort(gaps.begin(), gaps.end(), [](auto a, auto b) { return a.second < b.second; });
  for (auto [gap, m] : gaps) cuts.push_back(v[m]);
  return cuts;
}

Panels make_panels(const CellSet& set) {
  Panels p;
  Values xs = over(set.x0, set.direct ? set.stride : 0), ys = over(set.y0, set.direct ? set.rows : 0);
  Panel whole = empty_panel();
  for_each_cell(set, [&](Cell c) {
    add(xs, c.x), add(ys, c.y);
    widen(whole, c);
  });
  p.xcut = cut_axis(sorted(xs));
  p.ycut = cut_axis(sorted(ys));
  p.cols = int(p.xcut.size());
  p.rows = int(p.ycut.size());
  p.at.assign(size_t(p.cols * p.rows), -1);
  if (whole.cells == 0) return p;
  if (p.at.size() == 1) {  // one panel: its bounds are known
    p.at[0] = 0;
    p.list.push_back(whole);
    return p;
  }
  // Number the blocks that hold cells in reading order, then take the
  // bounds of each.
  std::vector<char> used(p.at.size(), 0);
  for_each_cell(set, [&](Cell c) { used[block_of(p, c)] = 1; });
  for (size_t b = 0; b < used.size(); ++b) {
    if (!used[b]) continue;
    p.at[b] = int(p.list.size());
    Panel q = empty_panel();
    q.col = int(b % size_t(p.cols));
    q.row = int(b / size_t(p.cols));
    p.list.push_back(q);
  }
  for_each_cell(set, [&](Cell c) { widen(p.list[size_t(panel_of(p, c))], c); });
  return p;
}

}  // namespace tri
