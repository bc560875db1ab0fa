// Dominance: a free cell whose surviving triangles all hold another free
// cell is kept. Looks only near the cells decided since the last look:
// O(their triangles' neighbourhoods) per node.
#include "exact/internal.h"

namespace tri::exact {

// Keeps every cell a whose surviving triangles all hold another free cell
// b: a list with a and without b is no longer than the list with b instead,
// and a list with both is not the shortest. Only lengths are asked of the
// search, so which of the two comes first in the order of positions does
// not matter here. Returns false on a contradiction.
bool keep_dominated(Search& s, size_t since) {
  const Group& g = *s.g;
  // Only cells that share a triangle with a cell decided since the last
  // look can have become dominated; since == kAll looks at every cell.
  std::vector<int32_t>& work = s.dom.work;
  work.clear();
  ++s.dom.mark;
  auto near = [&](int32_t v) {
    for (int32_t k = g.first[size_t(v)]; k < g.first[size_t(v) + 1]; ++k)
      for (int32_t u : g.tri[size_t(g.list[size_t(k)])])
        if (s.dom.stamp[size_t(u)] != s.dom.mark) s.dom.stamp[size_t(u)] = s.dom.mark, work.push_back(u);
  };
  if (since == kAll) {
    for (size_t a = 0; a < g.pos.size(); ++a) work.push_back(int32_t(a));
    since = s.trail.size();
  } else {
    for (size_t i = since; i < s.trail.size(); ++i) near(s.trail[i]);
    since = s.trail.size();
  }
  while (!work.empty()) {
    s.steps += work.size();
    if (s.steps > s.limit) return false;
    for (int32_t ai : work) {
      size_t a = size_t(ai);
      if (s.status[a] != kOpen) continue;
      // Candidates b: the free cells of a's first surviving triangle.
      int32_t first = -1;
      for (int32_t k = g.first[a]; k < g.first[a + 1] && first < 0; ++k)
        if (!s.hit[size_t(g.list[size_t(k)])]) first = g.list[size_t(k)];
      if (first < 0) continue;
      for (int32_t b : g.tri[size_t(first)]) {
        if (size_t(b) == a || s.status[size_t(b)] != kOpen) continue;
        bool covers = true;
        for (int32_t k = g.first[a]; k < g.first[a + 1] && covers; ++k) {
          const auto& t = g.tri[size_t(g.list[size_t(k)])];
          if (!s.hit[size_t(g.list[size_t(k)])]) covers = t[0] == b || t[1] == b || t[2] == b;
        }
        if (!covers) continue;
        if (!assign(s, int32_t(a), kKept) || hopeless(s)) return false;
        break;
      }
    }
    work.clear();
    ++s.dom.mark;
    for (size_t i = since; i < s.trail.size(); ++i) near(s.trail[i]);
    since = s.trail.size();
  }
  return true;
}

}  // namespace tri::exact
