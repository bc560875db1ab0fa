#include <gtest/gtest.h>

#include <numeric>

#include "sweep/shuffle.h"

using namespace tri;

namespace {

std::vector<uint32_t> shuffled(size_t n) {
  std::vector<uint32_t> v(n);
  std::iota(v.begin(), v.end(), 0u);
  std::mt19937 gen(kSweepSeed);
  shuffle_cells(v, gen);
  return v;
}

TEST(Shuffle, Generator) {
  std::mt19937 gen(kSweepSeed);
  EXPECT_EQ(gen(), 4129242157u);
  EXPECT_EQ(gen(), 2316872901u);
  EXPECT_EQ(gen(), 2910119715u);
  std::mt19937 standard(5489);
  standard.discard(9999);
  EXPECT_EQ(standard(), 4123659995u);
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

}  // namespace
