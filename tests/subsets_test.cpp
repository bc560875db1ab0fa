// The exact search against the plain frame: every mask in ascending order,
// erase and re-insert, the test only when the count is below the best.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <unordered_set>

#include "cover/cover.h"
#include "exact/search.h"
#include "tests/cells.h"

using namespace tri;

namespace {

struct CellHash {
  size_t operator()(Cell c) const { return phash<int, int>{}(c); }
};
using PlainSet = std::unordered_set<Cell, CellHash>;

bool plain_six(const PlainSet& s) {
  for (Cell p : s) {
    unsigned word = 0;
    for (int d = 0; d < 6; ++d) {
      Cell q;
      if (around(p, d, q) && s.count(q)) {
        if (d >= 1 && ((word >> (d - 1)) & 1)) return true;
        word |= 1u << d;
      }
    }
    if ((word & 0x21) == 0x21) return true;
  }
  return false;
}

bool plain_anchored(const PlainSet& s) {
  for (Cell p : s) {
    Cell a, b;
    if (around(p, 0, a) && s.count(a) && around(p, 1, b) && s.count(b)) return true;
    if (around(p, 3, a) && s.count(a) && around(p, 4, b) && s.count(b)) return true;
  }
  return false;
}

std::vector<int32_t> plain_frame(const std::vector<Cell>& xy, bool six) {
  int n = int(xy.size());
  PlainSet s(xy.begin(), xy.end());
  int best = n;
  uint32_t best_mask = 0;
  for (uint32_t mask = 0; mask < (uint32_t{1} << n); ++mask) {
    int count = 0;
    for (int k = 0; k < n; ++k)
      if ((mask >> k) & 1) ++count, s.erase(xy[size_t(k)]);
    if (count < best && !(six ? plain_six(s) : plain_anchored(s))) best = count, best_mask = mask;
    for (int k = 0; k < n; ++k)
      if ((mask >> k) & 1) s.insert(xy[size_t(k)]);
  }
  std::vector<int32_t> out;
  for (int k = 0; k < n; ++k)
    if ((best_mask >> k) & 1) out.push_back(k);
  return out;
}

std::vector<Cell> random_cells(std::mt19937& rng, size_t n, int span) {
  return tri::random_cells(rng, n, {span, span, 1, 8});
}

TEST(Subsets, MatchesThePlainFrame) {
  std::mt19937 rng(23);
  for (int round = 0; round < 1500; ++round) {
    size_t n = rng() % 15;
    std::vector<Cell> xy = random_cells(rng, n, 2 + int(rng() % 4));
    std::vector<int32_t> want = plain_frame(xy, round % 2 == 0);
    ExactResult r = exact_cover(xy, 1u << 30);
    ASSERT_TRUE(r.solved);
    ASSERT_EQ(r.positions, want);
  }
}

TEST(Subsets, BothTestsAgree) {
  std::mt19937 rng(29);
  for (int round = 0; round < 5000; ++round) {
    std::vector<Cell> xy = random_cells(rng, rng() % 12, 2 + int(rng() % 5));
    CellSet s = make_set(xy);
    PlainSet p(xy.begin(), xy.end());
    bool six = has_triangle(s, TriangleTest::kSixDirections);
    ASSERT_EQ(six, has_triangle(s, TriangleTest::kAnchoredPairs));
    ASSERT_EQ(six, plain_six(p));
    ASSERT_EQ(six, plain_anchored(p));
  }
}

// Never longer than the greedy cover, and what it deletes leaves no triangle.
TEST(Subsets, NeverLongerThanAHeuristic) {
  std::mt19937 rng(31);
  for (int round = 0; round < 300; ++round) {
    std::vector<Cell> xy = random_cells(rng, 10 + rng() % 60, 4 + int(rng() % 8));
    ExactResult r = exact_cover(xy, 1u << 30);
    ASSERT_TRUE(r.solved);
    Incidence inc = build_incidence(xy);
    ASSERT_LE(r.positions.size(), run_cover(inc, false).size());
    CellSet left = make_set(xy);
    for (int32_t k : r.positions) erase(left, xy[size_t(k)]);
    ASSERT_FALSE(has_triangle(left, TriangleTest::kAnchoredPairs));
  }
}

TEST(Subsets, GivesUpWithinItsBudget) {
  std::vector<Cell> xy;
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) xy.push_back({x, y});
  ExactResult r = exact_cover(xy, 1000);
  EXPECT_FALSE(r.solved);
}

}  // namespace
