// Cuts found at a question's state (exact/asked_cuts.cpp) against every
// list of small patches: each cut kept holds for every list, whatever
// state it was found in, a state they refute has no list within the
// budget that agrees with it, and cuts taken back leave the rows as they
// were.
#include <gtest/gtest.h>

#include <random>

#include "exact/internal.h"
#include "tests/patch_group.h"

using namespace tri;
using namespace tri::exact;

namespace {

// The sets of cells that meet every triangle, as masks.
std::vector<uint32_t> every_list(const TriPatch& p) {
  std::vector<uint32_t> out;
  for (uint32_t mask = 0; mask < (1u << p.cells); ++mask) {
    bool ok = true;
    for (const auto& t : p.tri) ok = ok && (((mask >> t[0]) | (mask >> t[1]) | (mask >> t[2])) & 1);
    if (ok) out.push_back(mask);
  }
  return out;
}

TEST(AskedCuts, HoldForEveryListAndRefuteOnlyHopelessStates) {
  std::mt19937 rng(47);
  size_t cuts_seen = 0;
  int refuted = 0, kept = 0;
  for (int round = 0; round < 400; ++round) {
    TriPatch p = tri_patch(rng, 5, 4, 0.9);
    if (p.tri.empty()) continue;
    std::vector<uint32_t> lists = every_list(p);
    int fewest = p.cells;
    for (uint32_t mask : lists) fewest = std::min(fewest, __builtin_popcount(mask));
    int budget = fewest + (round % 5 == 4);
    Group g = group_of(p);
    Relaxation r = make_relaxation(p.cells, p.tri);
    if (round % 2) relax_strengthen(r, p.tri, p.first, p.list);
    size_t root_cuts = r.cuts.size();
    Search s = start_search(g, budget, UINT64_MAX, 0, false, &r);
    // A question's state: a cell kept, and a few decisions before it.
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) {
      int32_t c = int32_t(rng() % uint32_t(p.cells));
      if (s.status[size_t(c)] == kOpen) ok = assign(s, c, k == 0 || rng() % 3 ? kKept : kDeleted);
    }
    if (!ok) continue;
    // The close solve's fractions at the state, as the question leaves them.
    RelaxBound close = relax_bound(r, p.tri, s.status, s.budget, 1 + int32_t(rng() % 2000));
    RelaxPoint proof;
    bool no = cuts_refute(s, proof, close.exact);
    cuts_seen += r.cuts.size() - root_cuts;
    // Kept or taken back, the rows, their prices and the cuts stay in step.
    ASSERT_GE(r.cuts.size(), root_cuts);
    ASSERT_EQ(r.price.size(), p.tri.size() + r.cuts.size());
    ASSERT_EQ(r.engine.rhs.size(), p.tri.size() + r.cuts.size());
    for (uint32_t mask : lists) {
      for (const Cut& cut : r.cuts) {
        int32_t left = 0;
        for (size_t i = 0; i < cut.cells.size(); ++i) left += cut.coef[i] * int32_t((mask >> cut.cells[i]) & 1);
        ASSERT_GE(left, cut.rhs) << "round " << round;
      }
      if (!no || __builtin_popcount(mask) > budget) continue;
      bool agrees = true;
      for (int32_t u = 0; u < p.cells; ++u)
        if (s.status[size_t(u)] != kOpen) agrees = agrees && ((s.status[size_t(u)] == kDeleted) == ((mask >> u) & 1));
      ASSERT_FALSE(agrees) << "round " << round << ": a list within the budget agrees with a refuted state";
    }
    no ? ++refuted : ++kept;
  }
  EXPECT_GT(cuts_seen, 50u);
  EXPECT_GT(refuted, 10);
  EXPECT_GT(kept, 10);
}

}  // namespace
