// The relaxation's bound and the cells it decides against every list of
// small patches with cells fixed at random, for the engine and (where the
// build has it) the library; the engine's warm solves against cold ones and
// against the bound the last one proved; and the exact search with the
// relaxation on every group, the same for every thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "exact/engine.h"
#include "exact/relax.h"
#include "exact/search.h"
#include "tests/patch.h"

using namespace tri;

namespace {

using Patch = TriPatch;

// Every list (a mask of deleted cells) that agrees with the states.
template <class F>
void each_list(const Patch& p, const std::vector<CellState>& status, F f) {
  for (uint32_t mask = 0; mask < (1u << p.cells); ++mask) {
    bool ok = true;
    for (int32_t c = 0; c < p.cells && ok; ++c)
      ok = status[size_t(c)] == CellState::kOpen || (status[size_t(c)] == CellState::kDeleted) == ((mask >> c) & 1);
    for (const auto& t : p.tri)
      ok = ok && (((mask >> t[0]) | (mask >> t[1]) | (mask >> t[2])) & 1);
    if (ok) f(mask);
  }
}

// The fewest deletions of a list that agrees with the states; INT64_MAX
// when a triangle has every corner kept.
int64_t fewest_of(const Patch& p, const std::vector<CellState>& status) {
  int64_t fewest = INT64_MAX;
  each_list(p, status, [&](uint32_t mask) { fewest = std::min<int64_t>(fewest, __builtin_popcount(mask)); });
  return fewest;
}

// Every list within the budget that agrees with the states keeps the
// cells b decided kept and deletes those it decided deleted.
void expect_decisions_hold(const Patch& p, const std::vector<CellState>& status, int64_t budget, const RelaxBound& b,
                           int round) {
  each_list(p, status, [&](uint32_t mask) {
    if (__builtin_popcount(mask) > budget) return;
    for (int32_t c : b.keep) ASSERT_FALSE((mask >> c) & 1) << "round " << round << " cell " << c;
    for (int32_t c : b.del) ASSERT_TRUE((mask >> c) & 1) << "round " << round << " cell " << c;
  });
}

// The engine's relaxation of a patch, with the root's cuts or without.
Relaxation relaxation_of(const Patch& p, bool cuts) {
  Relaxation r = make_relaxation(p.cells, p.tri);
  if (cuts) relax_strengthen(r, p.tri, p.first, p.list);
  return r;
}

std::vector<Solver> solvers() {
  std::vector<Solver> s{Solver::kEngine};
  if (relax_library()) s.push_back(Solver::kLibrary);
  return s;
}

// The bound never passes the fewest deletions of a list that agrees with
// the fixed cells, with and without the root's cuts; the prices are never
// negative; and every list within the budget keeps the cells decided kept
// and deletes those decided deleted.
TEST(Relax, BoundAndDecisionsHoldForEveryList) {
  for (Solver solver : solvers()) {
    std::mt19937 rng(53);
    int bounded = 0, decided = 0;
    for (int round = 0; round < 240; ++round) {
      Patch p = tri_patch(rng, 4, 4, 0.85);
      if (p.tri.empty()) continue;
      Relaxation r = make_relaxation(p.cells, p.tri, solver);
      if (round % 2) relax_strengthen(r, p.tri, p.first, p.list);
      // A few nodes of a dive, each fixing one more cell, warm from the last.
      std::vector<CellState> status(size_t(p.cells), CellState::kOpen);
      for (int node = 0; node < 4; ++node) {
        int64_t fewest = fewest_of(p, status);
        if (fewest == INT64_MAX) break;  // a triangle of kept cells
        int64_t budget = fewest + int64_t(rng() % 2);
        RelaxBound b = relax_bound(r, p.tri, status, budget, 1 << 20);
        ASSERT_LE(b.lower, fewest) << "round " << round << " node " << node;
        bounded += b.lower == fewest;
        for (double y : r.price) ASSERT_GE(y, 0.0);
        ASSERT_EQ(r.value.size(), size_t(p.cells));
        expect_decisions_hold(p, status, budget, b, round);
        decided += int(b.keep.size() + b.del.size());
        int32_t c = int32_t(rng() % uint32_t(p.cells));
        status[size_t(c)] = rng() % 2 ? CellState::kKept : CellState::kDeleted;
      }
    }
    // Not vacuous: the bound mostly meets the fewest and decides cells.
    EXPECT_GT(bounded, 300);
    EXPECT_GT(decided, 300);
  }
}

// The close root, on patches larger than a walk needs: its bound never
// passes the fewest deletions, with cells fixed after it the decisions
// hold for every list within the budget, it leaves the later solves to
// the usual gap, and over the patches it bounds no worse than the usual
// root.
TEST(Relax, TheCloseRootHoldsAndIsNoLooser) {
  std::mt19937 rng(61);
  int64_t usual = 0, close = 0;
  for (int round = 0; round < 40; ++round) {
    Patch p = tri_patch(rng, 4, 5, 0.85);
    if (p.tri.empty()) continue;
    std::vector<CellState> status(size_t(p.cells), CellState::kOpen);
    int64_t fewest = fewest_of(p, status);
    Relaxation a = relaxation_of(p, true);
    usual += relax_bound(a, p.tri, status, fewest, 1 << 20).lower;
    Relaxation r = relaxation_of(p, true);
    relax_strengthen(r, p.tri, p.first, p.list, true);
    ASSERT_FALSE(r.precise);
    RelaxBound b = relax_bound(r, p.tri, status, fewest, 1 << 20);
    ASSERT_LE(b.lower, fewest) << "round " << round;
    close += b.lower;
    for (int k = 0; k < 3; ++k) status[rng() % size_t(p.cells)] = rng() % 2 ? CellState::kKept : CellState::kDeleted;
    int64_t least = fewest_of(p, status);
    if (least == INT64_MAX) continue;  // a triangle of kept cells
    RelaxBound fixed = relax_bound(r, p.tri, status, least, 1 << 20);
    ASSERT_LE(fixed.lower, least) << "round " << round;
    expect_decisions_hold(p, status, least, fixed, round);
  }
  EXPECT_GE(close, usual);
}

// Solved for its fractions rather than its rounding, the engine goes on
// past the point where the bound rounds up as far as a cover, to the gap
// asked for; either way the bound never passes the fewest deletions.
TEST(Relax, TheEngineSolvedForItsFractionsClosesTheGap) {
  std::mt19937 rng(67);
  int closer = 0;
  for (int round = 0; round < 40; ++round) {
    Patch p = tri_patch(rng, 4, 5, 0.85);
    if (p.tri.empty()) continue;
    std::vector<CellState> open(size_t(p.cells), CellState::kOpen);
    int64_t fewest = fewest_of(p, open);
    std::array<double, 2> gap{};
    for (bool rounded : {true, false}) {
      Engine e = make_relaxation(p.cells, p.tri).engine;
      EngineStop stop;
      stop.gap = 1e-7;
      stop.most = 20000;
      stop.rounded = rounded;
      EngineResult res = engine_solve(e, open, stop);
      ASSERT_LE(std::ceil(res.lower - 1e-6), double(fewest)) << "round " << round;
      gap[rounded] = res.upper - res.lower;
      if (!rounded && res.iterations < stop.most) {
        ASSERT_LE(gap[0], 1e-7 * (1 + res.lower)) << "round " << round;
      }
    }
    closer += gap[0] < gap[1] - 1e-6;
  }
  EXPECT_GT(closer, 5);  // not vacuous: the rounding often stops it first
}

// The ascent from any non-negative prices, with cells fixed at random and
// with the root's cuts or without: the bound never falls, the prices stay
// non-negative, the bound it returns is their Lagrangian, and it never
// passes the fewest deletions of a list that agrees with the states.
TEST(Relax, TheAscentLiftsTheBoundAndKeepsItValid) {
  std::mt19937 rng(73);
  int rose = 0;
  for (int round = 0; round < 200; ++round) {
    Patch p = tri_patch(rng, 4, 4, 0.9);
    if (p.tri.empty()) continue;
    Relaxation r = relaxation_of(p, round % 2);
    std::vector<CellState> status(size_t(p.cells), CellState::kOpen);
    for (int k = 0; k < round % 4; ++k)
      status[rng() % size_t(p.cells)] = rng() % 2 ? CellState::kKept : CellState::kDeleted;
    int64_t fewest = fewest_of(p, status);
    if (fewest == INT64_MAX) continue;  // a triangle of kept cells
    std::uniform_real_distribution<double> u(0.0, 0.7);
    std::vector<double> price(r.engine.rhs.size());
    for (double& y : price) y = rng() % 3 ? u(rng) : 0.0;
    double before = lagrangian(r.engine, status, price);
    for (int passes : {1, 3}) {
      std::vector<double> settled = price;
      double after = engine_ascend(r.engine, status, settled, passes);
      ASSERT_GE(after, before - 1e-9) << "round " << round;
      for (double y : settled) ASSERT_GE(y, 0.0);
      ASSERT_NEAR(after, lagrangian(r.engine, status, settled), 1e-9);
      ASSERT_LE(std::ceil(after - 1e-6), double(fewest)) << "round " << round;
      rose += after > before + 1e-6;
    }
  }
  EXPECT_GT(rose, 100);  // not vacuous
}

// A patch's bound, from prices held at an earlier state and re-priced
// near its centre only, never passes the fewest deletions of a list that
// agrees with the states, for patches smaller than the instance (the
// held prices then carry the rest) and as large, with and without cuts;
// and it mostly meets the fewest once the centre is kept.
TEST(Relax, APatchBoundHoldsForEveryList) {
  std::mt19937 rng(71);
  int met = 0, asked = 0;
  for (int round = 0; round < 200; ++round) {
    Patch p = tri_patch(rng, 4, 4, 0.9);
    if (p.tri.empty()) continue;
    Relaxation r = relaxation_of(p, round % 2);
    std::vector<CellState> status(size_t(p.cells), CellState::kOpen);
    relax_bound(r, p.tri, status, INT64_MAX, 1 << 20);
    HeldPrices held;
    uint64_t work = 0;
    hold_prices(r, p.tri, held, work);
    for (int node = 0; node < 4; ++node) {
      int32_t c = int32_t(rng() % uint32_t(p.cells));
      if (status[size_t(c)] != CellState::kOpen) continue;
      status[size_t(c)] = CellState::kKept;
      int64_t fewest = fewest_of(p, status);
      if (fewest == INT64_MAX) break;  // a triangle of kept cells
      for (int radius : {1, 2, 6})
        for (int32_t iterations : {0, 40, 2000}) {
          int64_t b = patch_bound(held, p.tri, p.first, p.list, status, r.value, c, radius, iterations,
                                  fewest - 1, work);
          ASSERT_LE(b, fewest) << "round " << round << " radius " << radius << " iterations " << iterations;
          if (radius == 6 && iterations == 2000) met += b == fewest, ++asked;
        }
      // The other cells of the dive at random, as the second phase decides them.
      int32_t d = int32_t(rng() % uint32_t(p.cells));
      if (status[size_t(d)] == CellState::kOpen) status[size_t(d)] = rng() % 2 ? CellState::kKept : CellState::kDeleted;
    }
  }
  EXPECT_GT(asked, 300);
  EXPECT_GT(met, asked / 2);
}

// A solve warm from the last point after a few cells were fixed gives the
// bound a cold solve of the same rows and states gives.
TEST(Relax, WarmSolvesMeetColdOnes) {
  std::mt19937 rng(59);
  for (int round = 0; round < 6; ++round) {
    Patch p = tri_patch(rng, 14, 14, round < 3 ? 1.0 : 0.9);
    Relaxation r = make_relaxation(p.cells, p.tri);
    relax_strengthen(r, p.tri, p.first, p.list);
    EngineStop close;
    close.gap = 1e-7;
    close.most = 1 << 18;
    std::vector<CellState> status(size_t(p.cells), CellState::kOpen);
    Engine warm = r.engine;
    engine_solve(warm, status, close);
    for (int node = 0; node < 5; ++node) {
      for (int k = 0; k < 3; ++k) status[rng() % size_t(p.cells)] = rng() % 2 ? CellState::kKept : CellState::kDeleted;
      EngineResult w = engine_solve(warm, status, close);
      Engine fresh = r.engine;
      fresh.x.assign(fresh.x.size(), 0.0);
      fresh.y.assign(fresh.y.size(), 0.0);
      fresh.weight = 1;
      EngineResult c = engine_solve(fresh, status, close);
      if (w.upper >= 1e300 || c.upper >= 1e300) continue;  // no cover within the states
      // Each stops once its bound rounds up to what no cover allows more
      // than: they round to the same.
      ASSERT_EQ(std::ceil(w.lower - 1e-6), std::ceil(c.lower - 1e-6)) << "round " << round << " node " << node;
      // Each bound is the Lagrangian of its prices, and below the other's cover.
      ASSERT_NEAR(w.lower, lagrangian(warm, status, w.price), 1e-6 * (1 + std::abs(w.lower)));
      ASSERT_LE(w.lower, c.upper + 1e-9);
      ASSERT_LE(c.lower, w.upper + 1e-9);
    }
  }
}

// A solve cut short leaves its best prices for the next one: a solve from
// there, the states unchanged, never starts below the bound just proven.
TEST(Relax, AWarmSolveStartsAtTheBoundProven) {
  std::mt19937 rng(61);
  for (int round = 0; round < 6; ++round) {
    Patch p = tri_patch(rng, 16, 16, round < 2 ? 1.0 : 0.85);
    Relaxation r = make_relaxation(p.cells, p.tri);
    std::vector<CellState> status(size_t(p.cells), CellState::kOpen);
    for (int k = 0; k < round; ++k) status[rng() % size_t(p.cells)] = CellState::kKept;
    for (int32_t most : {40, 70, 130}) {
      EngineStop shortly;
      shortly.most = most;
      EngineResult first = engine_solve(r.engine, status, shortly);
      EngineStop none;
      none.most = 0;
      EngineResult next = engine_solve(r.engine, status, none);
      ASSERT_GE(next.lower, first.lower - 1e-9) << "round " << round << " after " << most;
    }
  }
}

// A point kept from one state and started from in another, as the
// second phase does from its last refuted question: the bound still never
// passes the fewest list of the new state, and back in the kept state the
// solve starts at the bound it proved there.
TEST(Relax, APointKeptFromAnotherStateStillBounds) {
  std::mt19937 rng(67);
  int asked = 0;
  for (int round = 0; round < 120; ++round) {
    Patch p = tri_patch(rng, 4, 4, 0.9);
    if (p.tri.empty()) continue;
    Relaxation r = make_relaxation(p.cells, p.tri);
    if (round % 2) relax_strengthen(r, p.tri, p.first, p.list);
    std::vector<CellState> kept(size_t(p.cells), CellState::kOpen);
    kept[rng() % size_t(p.cells)] = CellState::kKept;
    RelaxBound proven = relax_bound(r, p.tri, kept, INT64_MAX, 1 << 20);
    RelaxPoint point = point_of(r);
    for (int node = 0; node < 3; ++node) {
      std::vector<CellState> status = kept;
      for (int k = 0; k < 2; ++k) status[rng() % size_t(p.cells)] = rng() % 2 ? CellState::kKept : CellState::kDeleted;
      int64_t fewest = INT64_MAX;
      each_list(p, status, [&](uint32_t mask) { fewest = std::min<int64_t>(fewest, __builtin_popcount(mask)); });
      if (fewest == INT64_MAX) continue;  // a triangle of kept cells
      start_from(r, point);
      for (int32_t iterations : {0, 30, 1 << 20}) {
        RelaxBound b = relax_bound(r, p.tri, status, fewest - 1, iterations);
        ASSERT_LE(b.lower, fewest) << "round " << round << " node " << node << " iterations " << iterations;
        for (double y : r.price) ASSERT_GE(y, 0.0);
      }
      ++asked;
    }
    start_from(r, point);
    RelaxBound again = relax_bound(r, p.tri, kept, INT64_MAX, 0);
    ASSERT_GE(again.lower, proven.lower) << "round " << round;
  }
  EXPECT_GT(asked, 150);
}

// Groups far apart, dense enough to need the relaxation: the answer, the
// steps and the bounds are the same on one thread and on several.
TEST(Relax, TheSearchIsTheSameOnEveryThreadCount) {
  std::mt19937 rng(67);
  std::vector<Cell> xy;
  for (int g = 0; g < 6; ++g) {
    Patch p = tri_patch(rng, 16, 16, 0.88);
    for (Cell c : p.xy) xy.push_back({c.x + 40 * g, c.y});
  }
  ExactOptions opt;
  opt.group_steps = 1u << 30;
  opt.relax = Relax::kAlways;
  ExactResult one = exact_cover(xy, opt);
  ASSERT_TRUE(one.solved);
  for (unsigned threads : {2u, 3u, 8u}) {
    opt.threads = threads;
    ExactResult many = exact_cover(xy, opt);
    ASSERT_TRUE(many.solved);
    EXPECT_EQ(many.positions, one.positions) << threads;
    EXPECT_EQ(many.steps, one.steps) << threads;
    EXPECT_EQ(many.lower, one.lower) << threads;
  }
  // And the relaxation changes nothing but the work.
  opt.threads = 1;
  opt.relax = Relax::kNever;
  ExactResult without = exact_cover(xy, opt);
  if (without.solved) {
    EXPECT_EQ(without.positions, one.positions);
  }
}

}  // namespace
