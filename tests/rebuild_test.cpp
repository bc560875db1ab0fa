// The second phase's rebuilt witnesses (exact/rebuild.cpp) against every
// list of small patches: a list it returns hits every triangle, agrees
// with the decisions and stays within the budget, and where a shortest
// list keeps the question's cell given the decisions it mostly finds one.
#include <gtest/gtest.h>

#include <random>

#include "exact/internal.h"
#include "tests/patch_group.h"

using namespace tri;
using namespace tri::exact;

namespace {

TEST(Rebuild, ListsHoldAndMostYesesAreFound) {
  std::mt19937 rng(83);
  int asked = 0, found = 0, strays = 0;
  for (int round = 0; round < 300; ++round) {
    TriPatch p = tri_patch(rng, 4, 5, 0.9);
    if (p.tri.empty()) continue;
    int fewest = 0;
    std::vector<uint32_t> masks = fewest_masks(p, fewest);
    Group g = group_of(p);
    Relaxation r = make_relaxation(p.cells, p.tri);
    if (round % 2) relax_strengthen(r, p.tri, p.first, p.list);
    Search s = start_search(g, fewest, UINT64_MAX, 0, false, &r);
    // Half the rounds follow a shortest list, so that the question's
    // answer is yes; the others decide at random.
    bool follow = round % 4 < 2;
    uint32_t want = masks[rng() % masks.size()];
    bool ok = decide_some(s, rng, p.cells, want, follow, 4);
    int32_t c = int32_t(rng() % uint32_t(p.cells));
    if (!ok || s.status[size_t(c)] != kOpen || (follow && ((want >> c) & 1)) || !assign(s, c, kKept)) continue;
    relax_bound(r, p.tri, s.status, s.budget, 1 << 16);
    bool yes = false;
    for (uint32_t mask : masks) {
      bool agrees = true;
      for (int32_t u = 0; u < p.cells; ++u)
        if (s.status[size_t(u)] != kOpen) agrees = agrees && ((s.status[size_t(u)] == kDeleted) == ((mask >> u) & 1));
      yes = yes || agrees;
    }
    std::vector<CellState> out;
    bool got = rebuild_witness(s, out);
    ASSERT_TRUE(!got || yes) << "round " << round;
    asked += yes;
    if (!got) continue;
    ++found;
    ASSERT_TRUE(holds(p, s, out, fewest)) << "round " << round;
    strays += !follow;
  }
  EXPECT_GT(asked, 100);
  EXPECT_GT(found, asked * 3 / 4);
  EXPECT_GT(strays, 5);
}

}  // namespace
