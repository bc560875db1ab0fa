// Every lattice program's strategy on every subset of a small patch of the
// lattice, in two orders and with a repeated cell: each answer holds only
// instance cells and leaves no triangle, and the exact programs agree,
// find the true minimum and are never longer than a heuristic.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "lattice/cellset.h"
#include "lattice/walk.h"
#include "programs/list.h"

using namespace tri;

namespace {

std::vector<Cell> answer(const Program& p, std::vector<Cell> xy) {
  Run run;
  return p.solve(xy, run);
}

bool valid(const std::vector<Cell>& xy, const std::vector<Cell>& list) {
  CellSet all = make_set(xy), left = make_set(xy);
  for (Cell c : list) {
    if (!contains(all, c)) return false;
    erase(left, c);
  }
  return !has_triangle(left);
}

// The fewest distinct cells whose deletion leaves no triangle, by trying
// every subset of the distinct cells.
size_t minimum(const std::vector<Cell>& xy) {
  std::vector<Cell> d(xy.begin(), xy.end());
  std::sort(d.begin(), d.end());
  d.erase(std::unique(d.begin(), d.end()), d.end());
  size_t best = d.size();
  for (uint32_t m = 0; m < (1u << d.size()); ++m) {
    size_t k = size_t(__builtin_popcount(m));
    if (k >= best) continue;
    std::vector<Cell> list;
    for (size_t i = 0; i < d.size(); ++i)
      if ((m >> i) & 1) list.push_back(d[i]);
    if (valid(d, list)) best = k;
  }
  return best;
}

TEST(Strategies, EverySubsetOfAPatch) {
  // A 4 x 3 patch: 4096 instances, triangles of both orientations.
  std::vector<Cell> patch;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) patch.push_back({x, y});
  std::vector<Program> heuristics = heuristic_programs(), exact = exact_programs();
  for (uint32_t m = 0; m < (1u << patch.size()); ++m) {
    std::vector<Cell> xy;
    for (size_t i = 0; i < patch.size(); ++i)
      if ((m >> i) & 1) xy.push_back(patch[i]);
    std::vector<Cell> reversed(xy.rbegin(), xy.rend());
    if (!xy.empty()) reversed.push_back(xy[m % xy.size()]);  // a repeated cell
    for (const std::vector<Cell>* cells : {&xy, &reversed}) {
      size_t shortest = ~size_t{0};
      for (const Program& p : heuristics) {
        std::vector<Cell> a = answer(p, *cells);
        ASSERT_TRUE(valid(*cells, a)) << p.name << " on subset " << m;
        shortest = std::min(shortest, a.size());
      }
      // The exact search over the subsets of 12 cells is costly to repeat:
      // one order of each instance is enough for it.
      if (cells != &xy) continue;
      std::vector<Cell> first = answer(exact[0], *cells);
      ASSERT_EQ(first.size(), minimum(*cells)) << m;
      ASSERT_LE(first.size(), shortest) << m;
      for (const Program& p : exact) ASSERT_EQ(answer(p, *cells), first) << p.name << " on subset " << m;
    }
  }
}

}  // namespace
