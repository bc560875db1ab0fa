// The count against the literal loop over every i, inside 32-bit arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "count/count.h"

using namespace tri;

namespace {

// Sorts its own copy, then tries each i from 1 to 2A - 1, where A is the largest value, so 2A must
// fit in 32 bits and the list needs two values. For {3, 4, 5}, s is 7 and i counts from 3 to 6:
// four.
int32_t literal(std::vector<int32_t> a) {
  std::sort(a.begin(), a.end());
  int32_t A = a.back(), count = 0;
  if (2 * A > 1) {
    int32_t s = a[0] + a[1];
    for (int32_t i = 1; i <= 2 * A - 1; ++i)
      if (i < s && A < a[0] + i) ++count;
  }
  return count;
}

int64_t fast(const std::vector<int32_t>& a) {
  Extremes e;
  for (int32_t v : a) add_value(e, v);
  return count_between(e);
}

TEST(CountRange, MatchesTheLiteralLoop) {
  std::mt19937 rng(8);
  for (int round = 0; round < 20000; ++round) {
    std::vector<int32_t> a(2 + rng() % 6);
    // Every third round draws from -2 to 7, where ties, zeros and negatives are common; the others
    // draw from -1500 to 4499, well inside 32 bits when doubled.
    int span = round % 3 == 0 ? 5 : 3000;
    for (int32_t& v : a) v = int32_t(rng() % unsigned(2 * span)) - span / 2;
    ASSERT_EQ(fast(a), literal(a));
  }
}

TEST(CountRange, Examples) {
  struct Row {
    std::vector<int32_t> a;
    int64_t want;
  } rows[] = {{{3, 4, 5}, 4}, {{5, 3, 4}, 4}, {{3, 5}, 5},   {{1, 1}, 1},  {{7, 7, 7}, 13},
              {{1, 10, 10}, 1}, {{1, 1, 10}, 0}, {{0, 7}, 0}, {{-3, 5}, 0}, {{-4, 0}, 0}, {{0, 3, 4}, 0},
              // Beyond 32-bit arithmetic: the true count.
              {{2147483647, 2147483647}, 4294967293}, {{2000000000, 2000000000, 2000000000}, 3999999999}};
  for (const Row& r : rows) EXPECT_EQ(fast(r.a), r.want);
}

}  // namespace
