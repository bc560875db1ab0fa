// A small patch (tests/patch.h) as a group of the exact search, its cell
// 0 holding the highest position. O(cells + triangles).
#pragma once

#include <numeric>

#include "exact/internal.h"
#include "tests/patch.h"

namespace tri {

inline exact::Group group_of(const TriPatch& p) {
  exact::Group g;
  for (int32_t c = 0; c < p.cells; ++c) g.pos.push_back(p.cells - 1 - c);
  for (const Cell& c : p.xy) g.cls.push_back(uint8_t(((c.x - c.y) % 3 + 3) % 3));
  g.tri = p.tri;
  g.first = p.first;
  g.list = p.list;
  g.order.resize(p.tri.size());
  std::iota(g.order.begin(), g.order.end(), 0);
  return g;
}

}  // namespace tri
