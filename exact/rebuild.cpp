// A new witness for a question built over the whole group rather than
// near its cell: the open cells and the triangles no deletion hits yet
// form an instance of their own, each kept corner a cell of its own in
// that triangle alone, rounded from the relaxation's fractions with the
// question's cell kept and shortened by the swaps, as the first phase
// builds its list. A list it reaches within the budget answers yes with
// no search. O(cells + triangles) plus the rounding's and the swaps'
// passes, a few hundred over the group.
#include "exact/internal.h"

#include <algorithm>

#include "exact/rounding.h"
#include "exact/swaps.h"

namespace tri::exact {

bool rebuild_witness(Search& s, std::vector<CellState>& out, uint64_t passes) {
  const Group& g = *s.g;
  size_t n = g.pos.size();
  // The open cells in a numbering of their own, then one stand-in per
  // kept corner of a live triangle: deleted, it stands for another open
  // corner of the same triangle, which hits no fewer triangles.
  std::vector<int32_t> local(n, -1), cell, stand;
  for (size_t c = 0; c < n; ++c)
    if (s.status[c] == kOpen) local[c] = int32_t(cell.size()), cell.push_back(int32_t(c));
  size_t open = cell.size();
  std::vector<std::array<int32_t, 3>> tri;
  for (const auto& t : g.tri) {
    if (s.status[size_t(t[0])] == kDeleted || s.status[size_t(t[1])] == kDeleted ||
        s.status[size_t(t[2])] == kDeleted)
      continue;
    int32_t some = -1;
    for (int32_t u : t)
      if (local[size_t(u)] >= 0) some = local[size_t(u)];
    if (some < 0) return false;
    std::array<int32_t, 3> r{};
    for (size_t j = 0; j < 3; ++j) {
      int32_t u = t[j];
      if (local[size_t(u)] >= 0) {
        r[j] = local[size_t(u)];
      } else {
        r[j] = int32_t(open + stand.size());
        stand.push_back(some);
      }
    }
    tri.push_back(r);
  }
  size_t m = open + stand.size();
  std::vector<int32_t> first(m + 1, 0), list(3 * tri.size());
  for (const auto& t : tri)
    for (int32_t u : t) ++first[size_t(u) + 1];
  for (size_t i = 0; i < m; ++i) first[i + 1] += first[i];
  std::vector<int32_t> fill(first.begin(), first.end() - 1);
  for (size_t k = 0; k < tri.size(); ++k)
    for (int32_t u : tri[k]) list[size_t(fill[size_t(u)]++)] = int32_t(k);
  std::vector<double> x(m, 0.0);
  for (size_t i = 0; i < open; ++i) x[i] = s.relax->value[size_t(cell[i])];
  s.steps += 2 * (n + g.tri.size());
  int64_t target = s.budget - s.dels;
  uint64_t pass = 1 + tri.size();
  std::vector<uint8_t> del = round_cover(tri, first, list, x, target, passes * pass, s.steps);
  shorten_cover(tri, first, list, x, target, passes * pass, del, s.steps);
  std::vector<uint8_t> gone(open, 0);
  for (size_t i = 0; i < m; ++i)
    if (del[i]) gone[size_t(i < open ? int32_t(i) : stand[i - open])] = 1;
  int64_t count = std::count(gone.begin(), gone.end(), uint8_t(1));
  if (count > target) return false;
  out = s.status;
  for (size_t i = 0; i < open; ++i) out[size_t(cell[i])] = gone[i] ? kDeleted : kKept;
  return true;
}

}  // namespace tri::exact
