// The odd-cycle cuts against every list of small patches: each cut holds
// for every set of cells that meets every triangle, whatever fractions it
// was found from, and the fractions it was found from violate it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "exact/cuts.h"
#include "tests/patch.h"

using namespace tri;

namespace {

using Patch = TriPatch;

TEST(Cuts, HoldForEveryListAndCutTheirFractions) {
  std::mt19937 rng(41);
  size_t cuts_seen = 0;
  for (int round = 0; round < 300; ++round) {
    Patch p = tri_patch(rng, 4, 4, 0.8);
    if (p.cells == 0) continue;
    // Halves everywhere, as on an odd cycle, or random fractions.
    std::vector<double> x(size_t(p.cells), 0.5);
    if (round % 2)
      for (double& v : x) v = std::uniform_real_distribution<double>(0, 1)(rng);
    std::vector<Cut> cuts = odd_cycle_cuts(p.tri, p.first, p.list, x, 100);
    cuts_seen += cuts.size();
    for (const Cut& cut : cuts) {
      double left = 0;
      for (size_t i = 0; i < cut.cells.size(); ++i) left += cut.coef[i] * x[size_t(cut.cells[i])];
      ASSERT_LT(left, cut.rhs);
    }
    for (uint32_t mask = 0; mask < (1u << p.cells); ++mask) {
      bool meets = true;
      for (const auto& t : p.tri) meets = meets && (((mask >> t[0]) | (mask >> t[1]) | (mask >> t[2])) & 1);
      if (!meets) continue;
      for (const Cut& cut : cuts) {
        int32_t left = 0;
        for (size_t i = 0; i < cut.cells.size(); ++i) left += cut.coef[i] * int32_t((mask >> cut.cells[i]) & 1);
        ASSERT_GE(left, cut.rhs) << "round " << round;
      }
    }
  }
  EXPECT_GT(cuts_seen, 100u);
}

// The library's fractions can stray a little below 0, or be NaN; a walk
// through such cells once went round a cycle of negative weight without
// end. The search ends, and what it finds holds for the true fractions.
TEST(Cuts, EndOnFractionsBelowZeroOrNaN) {
  std::mt19937 rng(43);
  for (int round = 0; round < 20; ++round) {
    Patch p = tri_patch(rng, 12, 12, 1.0);
    std::vector<double> x(size_t(p.cells), 0.5);
    for (double& v : x)
      if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) v = -1e-7;
    x[size_t(round)] = std::nan("");
    std::vector<Cut> cuts = odd_cycle_cuts(p.tri, p.first, p.list, x, 100);
    for (const Cut& cut : cuts) {
      double left = 0;
      for (size_t i = 0; i < cut.cells.size(); ++i) {
        double v = x[size_t(cut.cells[i])];
        left += cut.coef[i] * (v > 0 ? v : 0.0);
      }
      EXPECT_LT(left, cut.rhs) << "round " << round;
    }
  }
}

}  // namespace
