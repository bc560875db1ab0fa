// A small patch (tests/patch.h) as a group of the exact search, its cell
// 0 holding the highest position, its lists of the fewest cells by
// brute force, and the checks on a second phase's witness. O(cells +
// triangles), the lists O(2^cells * triangles).
#pragma once

#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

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

// Every list of the fewest cells as a mask, with their size in fewest.
inline std::vector<uint32_t> fewest_masks(const TriPatch& p, int& fewest) {
  std::vector<uint32_t> masks;
  fewest = p.cells + 1;
  for (uint32_t mask = 0; mask < (1u << p.cells); ++mask) {
    bool ok = true;
    for (const auto& t : p.tri) ok = ok && (((mask >> t[0]) | (mask >> t[1]) | (mask >> t[2])) & 1);
    if (!ok) continue;
    int n = __builtin_popcount(mask);
    if (n < fewest) fewest = n, masks.clear();
    if (n == fewest) masks.push_back(mask);
  }
  return masks;
}

// Whether a list hits every triangle, agrees with the decisions of s and
// holds at most fewest cells.
inline testing::AssertionResult holds(const TriPatch& p, const exact::Search& s,
                                      const std::vector<CellState>& out, int fewest) {
  using enum CellState;
  int dels = 0;
  for (int32_t u = 0; u < p.cells; ++u) {
    dels += out[size_t(u)] == kDeleted;
    if (s.status[size_t(u)] != kOpen && out[size_t(u)] != s.status[size_t(u)])
      return testing::AssertionFailure() << "cell " << u << " against its decision";
  }
  if (dels > fewest) return testing::AssertionFailure() << dels << " cells, past " << fewest;
  for (const auto& t : p.tri)
    if (out[size_t(t[0])] != kDeleted && out[size_t(t[1])] != kDeleted && out[size_t(t[2])] != kDeleted)
      return testing::AssertionFailure() << "a triangle left at " << t[0];
  return testing::AssertionSuccess();
}

// Up to tries decisions at cells drawn at random: as the list want has
// them when follow, else deleted one time in three. False when one
// contradicts the decisions before it.
inline bool decide_some(exact::Search& s, std::mt19937& rng, int32_t cells, uint32_t want, bool follow, int tries) {
  using enum CellState;
  bool ok = true;
  for (int k = 0; k < tries && ok; ++k) {
    int32_t c = int32_t(rng() % uint32_t(cells));
    if (s.status[size_t(c)] != kOpen) continue;
    bool del = follow ? (want >> c) & 1 : rng() % 3 == 0;
    ok = assign(s, c, del ? kDeleted : kKept);
  }
  return ok;
}

}  // namespace tri
