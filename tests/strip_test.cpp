// The strip's programme against every list of small patches (the fewest,
// and along the cells' own order or any other the first list of the
// fewest), its orders against each other and the exact search on long
// narrow strips, narrow instances in shuffled order against the oracle,
// and its refusal of wide ones; the rounding of fractions with its windows
// solved by it, and the swaps that shorten a list after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "exact/rounding.h"
#include "exact/search.h"
#include "exact/strip.h"
#include "exact/swaps.h"
#include "tests/oracle/search.h"
#include "tests/patch.h"

using namespace tri;

namespace {

bool hits_all(const TriPatch& p, const std::vector<uint8_t>& del) {
  for (const auto& t : p.tri)
    if (!del[size_t(t[0])] && !del[size_t(t[1])] && !del[size_t(t[2])]) return false;
  return true;
}

int32_t count(const std::vector<uint8_t>& del) {
  int32_t n = 0;
  for (uint8_t d : del) n += d;
  return n;
}

// Every list of a small patch: the fewest, and the first list of them
// when cell 0 counts most (the lowest cell where two lists differ is kept
// by the first), as a mask.
std::pair<int32_t, uint32_t> first_of_fewest(const TriPatch& p) {
  int32_t fewest = p.cells + 1;
  uint32_t best = 0;
  for (uint32_t mask = 0; mask < (1u << p.cells); ++mask) {
    bool meets = true;
    for (const auto& t : p.tri) meets = meets && (((mask >> t[0]) | (mask >> t[1]) | (mask >> t[2])) & 1);
    if (!meets) continue;
    int32_t n = __builtin_popcount(mask);
    uint32_t low = (mask ^ best) & (~(mask ^ best) + 1);
    if (n < fewest || (n == fewest && !(mask & low))) fewest = n, best = mask;
  }
  return {fewest, best};
}

// The patch with its cells numbered anew at random, the triangles' corners
// in random order: no order of the cells is then narrow but by chance.
TriPatch shuffled(std::mt19937& rng, TriPatch p) {
  std::vector<int32_t> to(size_t(p.cells));
  std::iota(to.begin(), to.end(), 0);
  std::shuffle(to.begin(), to.end(), rng);
  std::vector<Cell> xy(p.xy.size());
  for (size_t c = 0; c < xy.size(); ++c) xy[size_t(to[c])] = p.xy[c];
  p.xy = xy;
  for (auto& t : p.tri) {
    for (int32_t& c : t) c = to[size_t(c)];
    std::shuffle(t.begin(), t.end(), rng);
  }
  std::shuffle(p.tri.begin(), p.tri.end(), rng);
  Lists<> of = triangles_of_cells(size_t(p.cells), p.tri);
  p.first = std::move(of.first);
  p.list = std::move(of.items);
  return p;
}

// A patch's shape: w by h cells, each kept with probability keep.
struct Shape {
  int w, h;
  double keep;
};

TEST(Strip, MatchesEveryListOfSmallPatches) {
  std::mt19937 rng(47);
  int seen = 0;
  for (auto [w, h, keep] : {Shape{4, 4, 1.0}, Shape{4, 5, 0.85}, Shape{2, 10, 1.0}, Shape{3, 6, 0.9}, Shape{5, 4, 0.7}})
    for (int round = 0; round < 12; ++round) {
      TriPatch p = tri_patch(rng, w, h, keep);
      ASSERT_LE(p.cells, 20);
      auto [fewest, best] = first_of_fewest(p);
      StripResult any = strip_fewest(p.tri, p.first, p.list, UINT64_MAX);
      StripResult first = strip_first(p.tri, p.first, p.list, UINT64_MAX);
      ASSERT_TRUE(any.done && first.done);
      EXPECT_EQ(any.fewest, fewest) << w << "x" << h << " round " << round;
      EXPECT_EQ(first.fewest, fewest) << w << "x" << h << " round " << round;
      EXPECT_TRUE(hits_all(p, any.del));
      EXPECT_EQ(count(any.del), fewest);
      for (int32_t c = 0; c < p.cells; ++c) ASSERT_EQ(first.del[size_t(c)], (best >> c) & 1) << "cell " << c;
      seen += !p.tri.empty();
    }
  EXPECT_GT(seen, 50);
}

// In any numbering of the cells, ranked gives the first list of the
// fewest, as every list of the patch does; and where the numbering runs
// along the patch, the list strip_first gives.
TEST(Strip, RankedGivesTheFirstListInAnyNumbering) {
  std::mt19937 rng(67);
  int seen = 0;
  for (auto [w, h, keep] : {Shape{4, 4, 1.0}, Shape{4, 5, 0.85}, Shape{2, 10, 1.0}, Shape{3, 7, 0.9}, Shape{5, 4, 0.7},
                            Shape{1, 12, 1.0}})
    for (int round = 0; round < 12; ++round) {
      TriPatch along = tri_patch(rng, w, h, keep);
      for (const TriPatch& p : {along, shuffled(rng, along)}) {
        ASSERT_LE(p.cells, 24);
        auto [fewest, best] = first_of_fewest(p);
        StripResult got = strip_ranked(p.tri, p.first, p.list, UINT64_MAX);
        ASSERT_TRUE(got.done);
        EXPECT_EQ(got.fewest, fewest) << w << "x" << h << " round " << round;
        EXPECT_TRUE(hits_all(p, got.del));
        for (int32_t c = 0; c < p.cells; ++c) ASSERT_EQ(got.del[size_t(c)], (best >> c) & 1) << "cell " << c;
        seen += !p.tri.empty();
      }
    }
  EXPECT_GT(seen, 100);
  // Long strips: along them the same list as strip_first; numbered at
  // random, the exact search's answer, with the steps of the programme.
  for (auto [w, h, keep] : {Shape{80, 2, 1.0}, Shape{60, 3, 0.95}, Shape{50, 4, 1.0}, Shape{40, 4, 0.9}}) {
    TriPatch p = tri_patch(rng, w, h, keep);
    StripResult ranked = strip_ranked(p.tri, p.first, p.list, UINT64_MAX);
    StripResult first = strip_first(p.tri, p.first, p.list, UINT64_MAX);
    ASSERT_TRUE(ranked.done && first.done);
    EXPECT_EQ(ranked.fewest, first.fewest);
    EXPECT_EQ(ranked.del, first.del) << w << "x" << h;
    TriPatch q = shuffled(rng, p);
    ExactResult plain =
        exact_cover(q.xy, {.group_steps = 1'000'000'000, .split_from = SIZE_MAX, .strip_from = SIZE_MAX});
    ExactResult got = exact_cover(q.xy, {.group_steps = 1'000'000'000, .strip_from = 0});
    ASSERT_TRUE(plain.solved && got.solved);
    EXPECT_EQ(got.positions, plain.positions) << w << "x" << h;
    EXPECT_NE(got.steps, plain.steps);
  }
}

// Narrow instances end to end against the oracle: bands two to four
// cells wide along the three axes, some crossing a second band or
// turning, a few cells gone and a few repeated, in shuffled order; the
// strip's programmes answer every group, and the answer is the oracle's
// for every thread count.
TEST(Strip, NarrowShuffledInstancesMatchTheOracle) {
  std::mt19937 rng(71);
  const int along[3][2] = {{1, 0}, {0, 1}, {-1, 1}};
  int compared = 0;
  for (int round = 0; round < 90; ++round) {
    std::vector<Cell> xy;
    int bands = 1 + int(rng() % 2);
    for (int b = 0; b < bands; ++b) {
      int d = int(rng() % 3), wide = 2 + int(rng() % 3), length = 15 + int(rng() % 30);
      int turn = rng() % 3 == 0 ? length / 2 : length;  // then on along the next axis
      int x = b * int(rng() % 12), y = b * int(rng() % 12) - 6 * b;
      for (int t = 0; t < length; ++t) {
        int e = t < turn ? d : (d + 1) % 3, f = (d + 2) % 3;
        x += along[e][0], y += along[e][1];
        for (int k = 0; k < wide; ++k)
          if (rng() % 20 != 0) xy.push_back({x + k * along[f][0], y + k * along[f][1]});
      }
    }
    for (int k = int(rng() % 4); k > 0; --k) xy.push_back(xy[rng() % xy.size()]);
    std::shuffle(xy.begin(), xy.end(), rng);
    oracle::OracleResult want = oracle::oracle_cover(xy, 20'000'000);
    if (!want.solved) continue;
    ++compared;
    for (unsigned threads : {1u, 4u}) {
      ExactResult got = exact_cover(xy, {.group_steps = 1'000'000'000, .threads = threads, .strip_from = 0});
      ASSERT_TRUE(got.solved) << "round " << round;
      ASSERT_EQ(got.positions, want.positions) << "round " << round << " threads " << threads;
    }
  }
  EXPECT_GT(compared, 55);
}

// Long strips, numbered across them: both orders find the same fewest,
// each with a list that hits every triangle, and along the positions the
// search's answer, which it then gives.
TEST(Strip, AgreesWithTheSearchAlongStrips) {
  struct Case {
    int w, h;
    double keep;
  };
  std::mt19937 rng(53);
  for (auto [w, h, keep] : {Case{60, 2, 1.0}, Case{50, 3, 0.95}, Case{40, 4, 1.0}, Case{40, 4, 0.9}, Case{30, 5, 0.92}})
    for (int round = 0; round < 3; ++round) {
      TriPatch p = tri_patch(rng, w, h, keep);
      StripResult any = strip_fewest(p.tri, p.first, p.list, UINT64_MAX);
      StripResult first = strip_first(p.tri, p.first, p.list, UINT64_MAX);
      ASSERT_TRUE(any.done && first.done);
      EXPECT_EQ(any.fewest, first.fewest);
      EXPECT_TRUE(hits_all(p, any.del));
      EXPECT_TRUE(hits_all(p, first.del));
      EXPECT_EQ(count(first.del), first.fewest);
      ExactResult plain = exact_cover(p.xy, {.group_steps = 1'000'000'000, .split_from = SIZE_MAX,
                                             .strip_from = SIZE_MAX});
      ExactResult got = exact_cover(p.xy, {.group_steps = 1'000'000'000, .strip_from = 0});
      ASSERT_TRUE(plain.solved && got.solved);
      EXPECT_EQ(plain.found, first.fewest);
      EXPECT_EQ(got.positions, plain.positions) << w << "x" << h << " round " << round;
      EXPECT_NE(got.steps, plain.steps);  // the strip answered
    }
}

// A patch wider than the frontier allows, or a budget smaller than the
// tables, is refused after a look at the order alone.
TEST(Strip, RefusesWideGroupsAfterALook) {
  std::mt19937 rng(59);
  TriPatch wide = tri_patch(rng, 30, 30, 1.0);
  uint64_t look = 10 * (wide.first.size() + 3 * wide.tri.size());
  for (auto solve : {strip_fewest, strip_first, strip_ranked}) {
    StripResult r = solve(wide.tri, wide.first, wide.list, UINT64_MAX);
    EXPECT_FALSE(r.done);
    EXPECT_LT(r.work, look);
  }
  TriPatch narrow = tri_patch(rng, 200, 3, 1.0);
  for (auto solve : {strip_fewest, strip_first, strip_ranked}) {
    StripResult full = solve(narrow.tri, narrow.first, narrow.list, UINT64_MAX);
    ASSERT_TRUE(full.done);
    StripResult cut = solve(narrow.tri, narrow.first, narrow.list, full.work - 1);
    EXPECT_FALSE(cut.done);
    EXPECT_LT(cut.work, full.work);
  }
}

// Whatever the fractions, the rounded list hits every triangle, is no
// shorter than the fewest, and where the whole patch (connected) fits in
// a window reaches the fewest; with the windows' work spent, only the rounding's
// list is left, valid all the same.
TEST(Rounding, HitsEveryTriangleAndReachesTheFewestOfAWindow) {
  struct Case {
    int w, h;
    double keep;
  };
  std::mt19937 rng(61);
  for (auto [w, h, keep] : {Case{9, 9, 1.0}, Case{10, 10, 0.85}, Case{30, 3, 1.0}, Case{40, 40, 0.9}})
    for (int round = 0; round < 6; ++round) {
      TriPatch p = tri_patch(rng, w, h, keep);
      std::vector<double> x(size_t(p.cells), 0.5);
      if (round % 2)
        for (double& v : x) v = std::uniform_real_distribution<double>(0, 1)(rng);
      StripResult exact = strip_fewest(p.tri, p.first, p.list, UINT64_MAX);
      for (uint64_t most : {uint64_t(0), UINT64_MAX}) {
        uint64_t work = 0;
        std::vector<uint8_t> del = round_cover(p.tri, p.first, p.list, x, exact.done ? exact.fewest : 0, most, work);
        EXPECT_TRUE(hits_all(p, del));
        EXPECT_GT(work, 0u);
        if (!exact.done) continue;
        EXPECT_GE(count(del), exact.fewest);
        if (most > 0 && keep == 1.0 && p.cells <= 100) {
          EXPECT_EQ(count(del), exact.fewest) << w << "x" << h << " round " << round;
        }
      }
    }
}

// From every cell deleted, the swaps reach the fewest of small patches
// (checked against every list) and hit every triangle at every budget;
// on larger patches they never lengthen the list, stop at the target, and
// with no steps leave it as it was.
TEST(Swaps, ReachTheFewestOfSmallPatchesAndNeverLengthen) {
  struct Case {
    int w, h;
    double keep;
  };
  std::mt19937 rng(73);
  for (auto [w, h, keep] : {Case{4, 4, 1.0}, Case{4, 5, 0.85}, Case{3, 6, 0.9}, Case{5, 4, 0.7}})
    for (int round = 0; round < 8; ++round) {
      TriPatch p = tri_patch(rng, w, h, keep);
      ASSERT_LE(p.cells, 20);
      int32_t fewest = p.cells;
      for (uint32_t mask = 0; mask < (1u << p.cells); ++mask) {
        bool meets = true;
        for (const auto& t : p.tri) meets = meets && (((mask >> t[0]) | (mask >> t[1]) | (mask >> t[2])) & 1);
        if (meets) fewest = std::min(fewest, __builtin_popcount(mask));
      }
      std::vector<double> x(size_t(p.cells), 0.5);
      for (uint64_t most : {uint64_t(0), uint64_t(500), uint64_t(1) << 22}) {
        std::vector<uint8_t> del(size_t(p.cells), 1);
        uint64_t work = 0;
        shorten_cover(p.tri, p.first, p.list, x, fewest, most, del, work);
        EXPECT_TRUE(hits_all(p, del));
        EXPECT_GE(count(del), fewest);
        if (most == 0) {
          EXPECT_EQ(count(del), p.cells);
        }
        if (most > 1000) {
          EXPECT_EQ(count(del), fewest) << w << "x" << h << " round " << round;
        }
      }
    }
  for (double keep : {1.0, 0.9, 0.75}) {
    TriPatch p = tri_patch(rng, 40, 40, keep);
    std::vector<double> x(size_t(p.cells));
    for (double& v : x) v = std::uniform_real_distribution<double>(0, 1)(rng);
    uint64_t work = 0;
    std::vector<uint8_t> start = round_cover(p.tri, p.first, p.list, x, 0, 0, work);
    int32_t before = count(start);
    for (int64_t target : {int64_t(0), int64_t(before - 3), int64_t(before)}) {
      std::vector<uint8_t> del = start;
      shorten_cover(p.tri, p.first, p.list, x, target, uint64_t(1) << 24, del, work);
      EXPECT_TRUE(hits_all(p, del));
      EXPECT_LE(count(del), before);
      if (target >= before) {
        EXPECT_EQ(del, start);
      }
      if (target == before - 3) {
        EXPECT_EQ(count(del), target) << keep;
      }
    }
  }
}

}  // namespace
