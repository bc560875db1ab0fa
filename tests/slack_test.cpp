// The room of a question's prices (exact/slack.h) against every list of
// small patches: a search bounded by the room, with no solve at its
// nodes, answers exactly when some list within the budget agrees with
// the decisions, for prices from a full solve, from a solve cut short,
// from a patch, or drawn at random; and the list it finds is one.
#include <gtest/gtest.h>

#include <random>

#include "exact/internal.h"
#include "tests/patch_group.h"

using namespace tri;
using namespace tri::exact;

namespace {

// The lists of at most budget cells that hit every triangle, as masks.
std::vector<uint32_t> lists_within(const TriPatch& p, int budget) {
  std::vector<uint32_t> out;
  for (uint32_t mask = 0; mask < (1u << p.cells); ++mask) {
    if (__builtin_popcount(mask) > budget) continue;
    bool ok = true;
    for (const auto& t : p.tri) ok = ok && (((mask >> t[0]) | (mask >> t[1]) | (mask >> t[2])) & 1);
    if (ok) out.push_back(mask);
  }
  return out;
}

enum class Prices { kSolved, kShort, kPatch, kRandom };

TEST(Slack, SearchWithTheRoomAgreesWithEveryList) {
  std::mt19937 rng(41);
  int yes = 0, no = 0, refuted_at_start = 0;
  for (int round = 0; round < 400; ++round) {
    TriPatch p = tri_patch(rng, 4, 5, 0.9);
    if (p.tri.empty()) continue;
    int fewest = p.cells;
    for (uint32_t mask : lists_within(p, p.cells)) fewest = std::min(fewest, __builtin_popcount(mask));
    // Mostly the fewest, as the second phase asks; sometimes one more.
    int budget = fewest + (round % 5 == 4);
    std::vector<uint32_t> lists = lists_within(p, budget);
    Group g = group_of(p);
    Relaxation r = make_relaxation(p.cells, p.tri);
    if (round % 3 == 0) relax_strengthen(r, p.tri, p.first, p.list);
    Search s = start_search(g, budget, UINT64_MAX, 0, round % 2 == 0, &r);
    bool ok = decide_some(s, rng, p.cells, 0, false, 4);
    if (!ok) continue;
    bool exists = false;
    for (uint32_t mask : lists) {
      bool agrees = true;
      for (int32_t u = 0; u < p.cells; ++u)
        if (s.status[size_t(u)] != kOpen) agrees = agrees && ((s.status[size_t(u)] == kDeleted) == ((mask >> u) & 1));
      exists = exists || agrees;
    }
    Prices kind = Prices(round % 4);
    Slack room;
    bool started = false;
    if (kind == Prices::kSolved || kind == Prices::kShort) {
      relax_bound(r, p.tri, s.status, s.budget, kind == Prices::kSolved ? 1 << 16 : 1 + int32_t(rng() % 40));
      started = slack_of_relaxation(s, room);
    } else if (kind == Prices::kPatch) {
      relax_bound(r, p.tri, std::vector<CellState>(size_t(p.cells), kOpen), s.budget, 1 << 12);
      uint64_t work = 0;
      hold_prices(r, p.tri, s.held, work);
      PatchPrices patch;
      int32_t centre = s.trail.empty() ? 0 : s.trail.back();
      patch_bound(s.held, p.tri, p.first, p.list, s.status, r.value, centre, 1 + int(rng() % 3), 200, s.budget, work,
                  &patch);
      started = slack_of_patch(s, room, patch);
    } else {
      std::vector<double> price(p.tri.size()), reduced(size_t(p.cells), 1.0);
      double rows = 0;
      for (size_t t = 0; t < p.tri.size(); ++t) {
        price[t] = std::uniform_real_distribution<double>(0, 0.7)(rng);
        rows += price[t];
        for (int32_t c : p.tri[t]) reduced[size_t(c)] -= price[t];
      }
      started = slack_start(s, room, price, reduced, rows);
    }
    if (!started) {
      ASSERT_FALSE(exists) << "round " << round;
      ++refuted_at_start;
      continue;
    }
    std::vector<CellState> decided = s.status, out;
    s.slack = &room;
    Found f = search(s, out, kAll);
    s.slack = nullptr;
    ASSERT_NE(f, Found::kGaveUp);
    ASSERT_EQ(f == Found::kYes, exists) << "round " << round;
    if (f == Found::kNo) {
      ++no;
      continue;
    }
    ++yes;
    int dels = 0;
    for (int32_t u = 0; u < p.cells; ++u) {
      dels += out[size_t(u)] == kDeleted;
      if (decided[size_t(u)] != kOpen) {
        ASSERT_EQ(out[size_t(u)], decided[size_t(u)]) << "round " << round;
      }
    }
    ASSERT_LE(dels, budget) << "round " << round;
    for (const auto& t : p.tri)
      ASSERT_TRUE(out[size_t(t[0])] == kDeleted || out[size_t(t[1])] == kDeleted || out[size_t(t[2])] == kDeleted)
          << "round " << round;
  }
  EXPECT_GT(yes, 50);
  EXPECT_GT(no, 50);
  EXPECT_GT(refuted_at_start, 5);
}

}  // namespace
