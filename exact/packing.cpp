// The packing bound: disjoint surviving triangles, taken in the group's
// order and improved by one-for-two swaps, each needing a deletion of its
// own; it also picks the triangle to branch on. A pass over the group's
// triangles per node. With it, the group's smallest colour class, a first
// answer.
#include "exact/internal.h"

#include <algorithm>

namespace tri::exact {

namespace {

// Whether two triangles share a free corner.
bool overlap(const Search& s, int32_t t, int32_t u) {
  const Group& g = *s.g;
  for (int32_t a : g.tri[size_t(t)])
    if (s.status[size_t(a)] == kOpen)
      for (int32_t b : g.tri[size_t(u)])
        if (a == b) return true;
  return false;
}

// Tries to replace the i-th packed triangle by two disjoint surviving
// triangles that meet no other packed one. O(1): a triangle's free corners
// lie in at most 18 triangles.
bool swap_one_for_two(Search& s, size_t i) {
  const Group& g = *s.g;
  Packing& p = s.pack;
  int32_t t = p.packed[i];
  p.cand.clear();
  for (int32_t u : g.tri[size_t(t)]) {
    if (s.status[size_t(u)] != kOpen) continue;
    for (int32_t k = g.first[size_t(u)]; k < g.first[size_t(u) + 1]; ++k) {
      int32_t c = g.list[size_t(k)];
      if (c == t || s.hit[size_t(c)] || std::find(p.cand.begin(), p.cand.end(), c) != p.cand.end()) continue;
      bool alone = true;
      for (int32_t v : g.tri[size_t(c)])
        if (s.status[size_t(v)] == kOpen && p.stamp[size_t(v)] == p.mark && p.owner[size_t(v)] != int32_t(i))
          alone = false;
      if (alone) p.cand.push_back(c);
    }
  }
  for (size_t a = 0; a < p.cand.size(); ++a)
    for (size_t b = a + 1; b < p.cand.size(); ++b) {
      if (overlap(s, p.cand[a], p.cand[b])) continue;
      for (int32_t v : g.tri[size_t(t)]) p.stamp[size_t(v)] = 0;
      p.packed[i] = p.cand[a];
      p.packed.push_back(p.cand[b]);
      for (size_t j : {i, p.packed.size() - 1})
        for (int32_t v : g.tri[size_t(p.packed[j])])
          if (s.status[size_t(v)] == kOpen) p.stamp[size_t(v)] = p.mark, p.owner[size_t(v)] = int32_t(j);
      return true;
    }
  return false;
}

}  // namespace

// A packing of disjoint surviving triangles bounds the deletions still
// needed from below. Also picks the surviving triangle to branch on: the
// one with the fewest free corners. Returns -1 when every triangle is hit.
int32_t bound(Search& s, int32_t& lower) {
  const Group& g = *s.g;
  Packing& p = s.pack;
  ++p.mark;
  p.packed.clear();
  int32_t best = -1, best_free = 4;
  auto take = [&](size_t t) {
    int free = 3 - s.kept[t];
    if (free < best_free) best = int32_t(t), best_free = free;
    for (int32_t u : g.tri[t])
      if (s.status[size_t(u)] == kOpen && p.stamp[size_t(u)] == p.mark) return;
    for (int32_t u : g.tri[t])
      if (s.status[size_t(u)] == kOpen) p.stamp[size_t(u)] = p.mark, p.owner[size_t(u)] = int32_t(p.packed.size());
    p.packed.push_back(int32_t(t));
  };
  // Triangles with one corner kept block fewer cells, so they are packed
  // first: the packing, and the bound, come out larger. The others follow
  // in the group's order, kept aside on the way rather than found again.
  p.later.clear();
  for (int32_t ti : g.order) {
    size_t t = size_t(ti);
    if (s.hit[t]) continue;
    if (s.kept[t] == 0) p.later.push_back(ti);
    else take(t);
  }
  for (int32_t ti : p.later) take(size_t(ti));
  // Each swap adds one triangle, so this ends; a swapped-in triangle is
  // tried again.
  for (size_t i = 0; i < p.packed.size(); ++i)
    while (swap_one_for_two(s, i)) {
    }
  lower = int32_t(p.packed.size());
  return best;
}

// The packing bound of a whole group, before any cell is decided.
int32_t root_bound(const Group& g) {
  Search s = start_search(g, 0, 0, 0);
  int32_t lower = 0;
  bound(s, lower);
  return lower;
}

// The smallest colour class of the group's cells: a first answer, since
// every triangle holds one cell of each class.
uint8_t smallest_class(const Group& g, int32_t& size) {
  std::array<int32_t, 3> count{0, 0, 0};
  for (uint8_t k : g.cls) ++count[k];
  uint8_t smallest = uint8_t(std::min_element(count.begin(), count.end()) - count.begin());
  size = count[smallest];
  return smallest;
}

}  // namespace tri::exact
