// The one-pass strategies: the shuffle against its fixed values and plain
// loops, and the colour-class and sweep lists against literal models over
// an ordered set.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>
#include <set>

#include "sweep/class.h"
#include "sweep/shuffle.h"
#include "sweep/sweep.h"
#include "sweep/windows.h"
#include "tests/cells.h"

using namespace tri;

namespace {

std::vector<uint32_t> shuffled(size_t n) {
  std::vector<uint32_t> v(n);
  std::iota(v.begin(), v.end(), 0u);
  std::mt19937 gen(kSweepSeed);
  shuffle_cells(v, gen);
  return v;
}

TEST(Shuffle, Draw) {
  std::mt19937 gen(kSweepSeed);
  EXPECT_EQ(uniform_draw(gen, 1), 1u);   // 4129242157 / 2147483647
  EXPECT_EQ(uniform_draw(gen, 11), 6u);  // 2316872901 / 357913941
}

TEST(Shuffle, SmallTable) {
  std::vector<std::vector<uint32_t>> want = {{},
                                             {0},
                                             {0, 1},
                                             {0, 1, 2},
                                             {0, 2, 3, 1},
                                             {4, 1, 3, 2, 0},
                                             {0, 2, 5, 4, 1, 3},
                                             {6, 1, 3, 2, 5, 0, 4},
                                             {0, 2, 5, 6, 7, 3, 4, 1}};
  for (size_t n = 0; n < want.size(); ++n) EXPECT_EQ(shuffled(n), want[n]) << n;
}

TEST(Shuffle, BothSidesOfTheSwitch) {
  std::vector<uint32_t> a = shuffled(65535), b = shuffled(65536);
  EXPECT_EQ(std::vector<uint32_t>(a.begin(), a.begin() + 6),
            (std::vector<uint32_t>{20365, 10768, 53038, 15114, 32369, 5989}));
  EXPECT_EQ(std::vector<uint32_t>(b.begin(), b.begin() + 6),
            (std::vector<uint32_t>{59198, 3557, 16892, 57735, 437, 52462}));
}

// The batched, prefetched path against the one-draw-one-swap loop.
TEST(Shuffle, BatchedPathIsThePlainLoop) {
  for (size_t n : {65536u, 65537u, 100003u}) {
    std::vector<uint32_t> want(n);
    std::iota(want.begin(), want.end(), 0u);
    std::mt19937 gen(kSweepSeed);
    for (size_t i = 1; i < n; ++i) std::swap(want[i], want[uniform_draw(gen, uint32_t(i))]);
    EXPECT_EQ(shuffled(n), want);
  }
}

// The generator made a state at a time gives std::mt19937's outputs, from
// the sweep's seed and from the standard default (whose 10000th output is
// the published check value), and so the same shuffles on both paths.
TEST(Shuffle, TwisterIsTheStandardGenerator) {
  for (uint32_t seed : {kSweepSeed, 5489u}) {
    std::mt19937 want(seed);
    Twister got = make_twister(seed);
    for (int k = 0; k < 100000; ++k) ASSERT_EQ(next_output(got), want()) << seed << " output " << k;
  }
  Twister check = make_twister(5489);
  for (int k = 1; k < 10000; ++k) next_output(check);
  EXPECT_EQ(next_output(check), 4123659995u);
  for (size_t n : {8u, 65535u, 100003u}) {
    std::vector<uint32_t> v(n);
    std::iota(v.begin(), v.end(), 0u);
    Twister gen = make_twister(kSweepSeed);
    shuffle_cells(v, gen);
    EXPECT_EQ(v, shuffled(n)) << n;
  }
}

// The shuffle in windows on threads against the plain one: windows from
// the first step and of a few steps (most steps tied, and targets inside
// the window), a last window cut short, and the defaults on a long list.
TEST(Shuffle, WindowsAreThePlainLoop) {
  struct Case {
    size_t n;
    WindowOptions o;
  };
  for (Case c : {Case{65536, {1, 7}}, Case{100003, {1, 1000}}, Case{300007, {65536, 4096}},
                 Case{300000, {70000, 65535}}, Case{3000017, {}}})
    for (unsigned threads : {2u, 3u, 8u}) {
      std::vector<uint32_t> v(c.n);
      std::iota(v.begin(), v.end(), 0u);
      Twister gen = make_twister(kSweepSeed);
      shuffle_on_threads(v, gen, threads, c.o);
      ASSERT_EQ(v, shuffled(c.n)) << c.n << " from " << c.o.from << " steps " << c.o.steps << " on " << threads;
      // The generator is left where the plain loop leaves it.
      std::mt19937 plain(kSweepSeed);
      std::vector<uint32_t> w(c.n);
      shuffle_cells(w, plain);
      EXPECT_EQ(next_output(gen), next_output(plain));
    }
}

// The literal forms, one lookup at a time.
bool has(const std::set<Cell>& s, Cell p, int d) {
  Cell q;
  return around(p, d, q) && s.count(q);
}

bool lies_in_triangle(const std::set<Cell>& s, Cell p) {
  for (int d = 0; d < 6; ++d)
    if (has(s, p, d) && has(s, p, (d + 1) % 6)) return true;
  return false;
}

std::vector<Cell> literal_class(const std::vector<Cell>& xy) {
  std::set<Cell> s(xy.begin(), xy.end());
  int count[3] = {0, 0, 0};
  for (Cell p : xy)
    if (lies_in_triangle(s, p)) ++count[color_class(p)];
  int chosen = 0;
  for (int c = 1; c < 3; ++c)
    if (count[c] < count[chosen]) chosen = c;
  std::vector<Cell> out;
  for (Cell p : xy)
    if (color_class(p) == chosen && lies_in_triangle(s, p)) out.push_back(p);
  return out;
}

std::vector<Cell> literal_sweep(std::vector<Cell> xy) {
  std::set<Cell> s(xy.begin(), xy.end());
  std::mt19937 gen(kSweepSeed);
  shuffle_cells(xy, gen);
  std::vector<Cell> out;
  for (Cell p : xy) {
    if ((has(s, p, 0) && has(s, p, 1)) || (has(s, p, 3) && has(s, p, 4))) {
      out.push_back(p);
      s.erase(p);
    }
  }
  return out;
}

TEST(OnePass, MatchLiteralModels) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    int w = 2 + int(rng() % 9), h = 2 + int(rng() % 9);
    std::vector<Cell> xy = random_cells(rng, rng() % 60, {w, h, 6, 5});
    ASSERT_EQ(class_list(xy), literal_class(xy)) << round;
    std::vector<Cell> copy = xy;
    ASSERT_EQ(sweep_list(copy), literal_sweep(xy)) << round;
  }
}

// Sets larger than a few cache lines of the sweep's copy (many lines and
// bands, so cells on every rim of a line) in one bitmap and in a bitmap per
// far-apart cluster, with repeats.
TEST(OnePass, MatchLiteralModelsOnLargeSets) {
  std::mt19937 rng(9);
  const int64_t far[3][2] = {{0, 0}, {int64_t(INT_MAX) - 150, INT_MIN}, {INT_MIN, int64_t(INT_MAX) - 150}};
  for (int clusters : {1, 3}) {
    std::vector<Cell> xy;
    for (int k = 0; k < clusters; ++k)
      for (Cell c : random_cells(rng, 14000, {150, 150, 200, 0}))
        xy.push_back({int32_t(c.x + far[k][0]), int32_t(c.y + far[k][1])});
    std::shuffle(xy.begin(), xy.end(), rng);
    SCOPED_TRACE(clusters);
    EXPECT_EQ(class_list(xy), literal_class(xy));
    std::vector<Cell> copy = xy;
    EXPECT_EQ(sweep_list(copy), literal_sweep(xy));
  }
}

// Lists long enough to be cut into runs on several threads (each at least
// 2^20 cells): the same answers as on one thread, with cells repeated (the
// counting pass runs in parts too), in one bitmap and in far-apart boxes.
TEST(OnePass, SameAnswerOnEveryThreadCount) {
  std::mt19937 rng(21);
  for (bool far : {false, true}) {
    Patch patch{2200, 2200, 300000, 0};
    std::vector<Cell> xy = far ? far_cells(rng, 3000000, patch) : random_cells(rng, 3000000, patch);
    SCOPED_TRACE(far ? "boxes" : "one bitmap");
    std::vector<Cell> one = class_list(xy, nullptr, 1);
    for (unsigned threads : {2u, 3u, 8u}) EXPECT_EQ(class_list(xy, nullptr, threads), one) << threads;
    std::vector<Cell> a = xy, b = xy;
    EXPECT_EQ(sweep_list(a, nullptr, 4), sweep_list(b, nullptr, 1));
  }
}

TEST(OnePass, ClassTiesGoToTheLowerClass) {
  // One triangle: one cell of each class, so class 0 is chosen.
  std::vector<Cell> tri{{1, 0}, {0, 1}, {0, 0}};
  EXPECT_EQ(class_list(tri), (std::vector<Cell>{{0, 0}}));
  // A repeated cell counts and prints per copy.
  std::vector<Cell> twice{{0, 0}, {1, 0}, {0, 1}, {0, 0}};
  EXPECT_EQ(class_list(twice), (std::vector<Cell>{{0, 1}}));  // classes 1 and 2 tie
}

}  // namespace
