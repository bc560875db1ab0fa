// A question's witness solved on a window around its cell
// (exact/windowed.cpp) against every list of small patches, where the
// first window holds the whole patch: it answers yes exactly where a list
// of the fewest agrees with the decisions, and its list hits every
// triangle, agrees with them and stays within the budget. And the search
// on bands: small ones against the oracle, larger ones, whose questions
// the windows answer, checked and alike on every team.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "exact/internal.h"
#include "exact/search.h"
#include "lattice/cellset.h"
#include "tests/cells.h"
#include "tests/oracle/search.h"
#include "tests/patch_group.h"
#include "tests/run.h"

using namespace tri;
using namespace tri::exact;

namespace {

bool agrees(const Search& s, uint32_t mask) {
  for (size_t u = 0; u < s.status.size(); ++u)
    if (s.status[u] != kOpen && (s.status[u] == kDeleted) != bool((mask >> u) & 1)) return false;
  return true;
}

TEST(Windowed, YesExactlyWhereAListOfTheFewestAgrees) {
  std::mt19937 rng(29);
  int yeses = 0, noes = 0;
  for (int round = 0; round < 400; ++round) {
    TriPatch p = tri_patch(rng, 4, 5, 0.9);
    if (p.tri.empty()) continue;
    int fewest = 0;
    std::vector<uint32_t> masks = fewest_masks(p, fewest);
    Group g = group_of(p);
    Search s = start_search(g, fewest, UINT64_MAX, 0);
    // Half the rounds follow a list of the fewest, the others decide at
    // random; the witness is then the first list that agrees.
    bool follow = round % 2 == 0;
    uint32_t want = masks[rng() % masks.size()];
    bool ok = decide_some(s, rng, p.cells, want, follow, 5);
    if (!ok) continue;
    auto w = std::find_if(masks.begin(), masks.end(), [&](uint32_t m) { return agrees(s, m); });
    if (w == masks.end()) continue;
    std::vector<CellState> witness(size_t(p.cells));
    for (int32_t u = 0; u < p.cells; ++u) witness[size_t(u)] = (*w >> u) & 1 ? kDeleted : kKept;
    std::vector<int32_t> asked;
    for (int32_t u = 0; u < p.cells; ++u)
      if (s.status[size_t(u)] == kOpen && witness[size_t(u)] == kDeleted) asked.push_back(u);
    if (asked.empty()) continue;
    int32_t c = asked[rng() % asked.size()];
    size_t mark = s.trail.size();
    if (!assign(s, c, kKept)) continue;
    bool yes = std::any_of(masks.begin(), masks.end(), [&](uint32_t m) { return agrees(s, m); });
    std::vector<CellState> out;
    bool got = window_witness(s, witness, mark, out);
    ASSERT_EQ(got, yes) << "round " << round;
    yeses += yes, noes += !yes;
    if (got) {
      ASSERT_TRUE(holds(p, s, out, fewest)) << "round " << round;
    }
  }
  EXPECT_GT(yeses, 50);
  EXPECT_GT(noes, 20);
}

std::vector<Cell> bands(int cells, int seed, const char* order) {
  RunResult r = run_program("make_instance", "",
                            "bands --cells " + std::to_string(cells) + " --seed " + std::to_string(seed) + " --order " + order);
  EXPECT_EQ(r.status, 0) << r.err;
  return parse_cells(r.out);
}

// Small bands against the oracle, wherever it answers.
TEST(Windowed, SmallBandsMatchTheOracle) {
  int compared = 0;
  for (int cells : {40, 90, 200, 400})
    for (int seed = 1; seed <= 4; ++seed)
      for (const char* order : {"raster", "random"}) {
        std::vector<Cell> xy = bands(cells, seed, order);
        oracle::OracleResult want = oracle::oracle_cover(xy, 20'000'000);
        ExactResult got = exact_cover(xy, {.group_steps = 1'000'000'000, .relax = Relax::kAlways});
        ASSERT_TRUE(got.solved) << cells << " " << seed << " " << order;
        if (!want.solved) continue;
        ++compared;
        ASSERT_EQ(got.positions, want.positions) << cells << " " << seed << " " << order;
      }
  EXPECT_GT(compared, 16);
}

// Bands large enough for the windows, whose questions they answer: every
// answer leaves no triangle, reaches its lower bound, and is the same on
// one thread and on three.
TEST(Windowed, LargeBandsAnswerAlikeOnEveryTeam) {
  for (int seed : {1}) {
    std::vector<Cell> xy = bands(8000, seed, "raster");
    ExactResult one = exact_cover(xy, {.group_steps = 1'000'000'000});
    ASSERT_TRUE(one.solved) << seed;
    EXPECT_EQ(one.lower, int64_t(one.positions.size())) << seed;
    CellSet left = make_set(xy);
    for (int32_t k : one.positions) erase(left, xy[size_t(k)]);
    EXPECT_FALSE(has_triangle(left, TriangleTest::kAnchoredPairs)) << seed;
    ExactResult three = exact_cover(xy, {.group_steps = 1'000'000'000, .threads = 3});
    EXPECT_EQ(three.positions, one.positions) << seed;
    EXPECT_EQ(three.steps, one.steps) << seed;
  }
}

}  // namespace
