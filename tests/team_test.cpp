// The team of threads: every chunk of every job runs once, with helpers
// joining between and during jobs, absent or asleep; closing sends idle
// helpers away; jobs asked to run alone stay on the owner; the engine's
// solves give the same bits alone and on teams of 1, 2, 3 and 8, and
// with the triangles' rows in the plain loop; and a
// single giant group gives the same answer, steps and bound on every
// thread count.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <random>
#include <thread>

#include "exact/engine.h"
#include "exact/relax.h"
#include "exact/search.h"
#include "exact/tuning.h"
#include "lattice/walk.h"
#include "tests/patch.h"
#include "text/team.h"

using namespace tri;

namespace {

// Helpers on their own threads for as long as it lives.
struct Crew {
  Team team;
  std::vector<std::thread> pool;
  Crew(unsigned helpers) {
    team.seats = helpers + 1;
    for (unsigned h = 0; h < helpers; ++h) pool.emplace_back([this] { help(team); });
  }
  ~Crew() {
    close(team);
    for (std::thread& t : pool) t.join();
  }
};

// Jobs of many sizes, some larger than a claim's worth, small and large in
// turn (a helper late to a small job must not take chunks of the large one
// the owner is writing), while helpers join late: each chunk is run
// exactly once per job, and the job has ended when run returns.
TEST(TeamThreads, EveryChunkRunsOncePerJob) {
  Team team;
  team.seats = 4;
  std::vector<std::thread> pool;
  std::mt19937 rng(5);
  std::vector<int> runs;
  for (int job = 0; job < 100000; ++job) {
    if (job == 10 || job == 500 || job == 1500) pool.emplace_back([&] { help(team); });
    size_t count = job % 997 == 0 ? Team::kTasks * 3 + 7 : job % 2 ? 2 : 2 + rng() % 60;
    runs.assign(count, 0);
    auto f = [&](size_t i) { ++runs[i]; };
    run(team, count, f);
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i], 1) << "job " << job << " chunk " << i;
  }
  close(team);
  for (std::thread& t : pool) t.join();
}

// Helpers counted as joined that never come (a thread that took a seat
// and was not scheduled again) and jobs with fewer chunks than members:
// the owner and the helpers there take the absent ones' ranges, each
// chunk still once, and no job waits on a helper that never comes.
TEST(TeamThreads, RangesOfAbsentHelpersAreTakenByThoseThere) {
  for (unsigned real : {0u, 1u, 3u}) {
    Team team;
    team.seats = 8;
    std::vector<std::thread> pool;
    for (unsigned h = 0; h < real; ++h) pool.emplace_back([&] { help(team); });
    while (team.helpers.load() < real) std::this_thread::yield();
    team.helpers += 7 - real;  // the seats of those that never come
    std::vector<std::atomic<int>> runs(3 * Team::kTasks + 5);
    for (size_t count : {size_t(1), size_t(2), size_t(5), size_t(7), size_t(8), size_t(9), size_t(1000),
                         size_t(3 * Team::kTasks + 5)})
      for (int job = 0; job < 50; ++job) {
        for (size_t i = 0; i < count; ++i) runs[i] = 0;
        auto f = [&](size_t i) { ++runs[i]; };
        run(team, count, f);
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << real << " " << count << " " << i;
      }
    close(team);
    for (std::thread& t : pool) t.join();
  }
}

// A helper asleep (idle past its spin) is rung for the next job: the
// owner's chunk waits until another thread has run the second one, which
// only the helper can (a lost wake-up hangs here, bounded by a guard).
TEST(TeamThreads, ASleepingHelperIsWokenForTheNextJob) {
  Crew crew(1);
  while (crew.team.helpers.load() < 1) std::this_thread::yield();
  std::thread::id owner = std::this_thread::get_id();
  for (int round = 0; round < 20; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 2 ? 10 : 0));
    std::atomic<bool> second{false};
    std::thread::id by;
    bool waited = true;
    auto f = [&](size_t i) {
      if (i == 1) {
        by = std::this_thread::get_id();
        second = true;
        return;
      }
      auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!second && std::chrono::steady_clock::now() < guard) std::this_thread::yield();
      waited = second;
    };
    run(crew.team, 2, f);
    ASSERT_TRUE(waited) << "round " << round;
    EXPECT_NE(by, owner) << "round " << round;
  }
}

// Closing sends helpers away whether they spin, sleep or have not yet
// joined; one that comes after the close leaves at once.
TEST(TeamThreads, ClosingSendsIdleHelpersAway) {
  for (int gap : {0, 5}) {
    Team team;
    team.seats = 5;
    std::vector<std::thread> pool;
    for (int h = 0; h < 3; ++h) pool.emplace_back([&] { help(team); });
    std::vector<int> runs(40, 0);
    auto f = [&](size_t i) { ++runs[i]; };
    run(team, runs.size(), f);
    std::this_thread::sleep_for(std::chrono::milliseconds(gap));
    close(team);
    for (std::thread& t : pool) t.join();
    std::thread late([&] { help(team); });
    late.join();
    for (int r : runs) EXPECT_EQ(r, 1);
  }
}

// Jobs asked to run alone stay on the owner's thread, with helpers idle
// beside it; the others may take them.
TEST(TeamThreads, AloneJobsRunOnTheOwner) {
  Crew crew(3);
  while (crew.team.helpers.load() < 3) std::this_thread::yield();
  std::thread::id owner = std::this_thread::get_id();
  std::vector<std::thread::id> by(64);
  for (int job = 0; job < 2000; ++job) {
    auto f = [&](size_t i) { by[i] = std::this_thread::get_id(); };
    run(crew.team, by.size(), f, true);
    for (size_t i = 0; i < by.size(); ++i) ASSERT_EQ(by[i], owner) << job << " " << i;
  }
}

// What a root with its cuts and a few warm solves after it leave: every
// result and the engine's point, to compare bit for bit.
struct Trace {
  std::vector<double> lower, upper, price, value, x, y;
  std::vector<uint64_t> work;
  std::vector<int32_t> iterations;
  uint64_t root = 0;
};

// A warm solve's node: five more cells fixed at random, and its stop, a
// budget of a third of the cells on every other node.
EngineStop next_node(std::mt19937& rng, std::vector<CellState>& status, int node) {
  for (int k = 0; k < 5; ++k) status[rng() % status.size()] = rng() % 2 ? CellState::kKept : CellState::kDeleted;
  EngineStop stop;
  stop.most = 300 + 150 * node;
  stop.above = node % 2 ? 1e300 : double(status.size()) / 3;
  return stop;
}

Trace trace(const TriPatch& p, Team* team) {
  Relaxation r = make_relaxation(p.cells, p.tri);
  r.engine.team = team;
  Trace t;
  t.root = relax_strengthen(r, p.tri, p.first, p.list);
  std::mt19937 rng(3);
  std::vector<CellState> status(size_t(p.cells), CellState::kOpen);
  for (int node = 0; node < 4; ++node) {
    EngineStop stop = next_node(rng, status, node);
    EngineResult e = engine_solve(r.engine, status, stop);
    t.lower.push_back(e.lower);
    t.upper.push_back(e.upper);
    t.work.push_back(e.work);
    t.iterations.push_back(e.iterations);
    t.price.insert(t.price.end(), e.price.begin(), e.price.end());
    t.value.insert(t.value.end(), e.value.begin(), e.value.end());
  }
  t.x = r.engine.x;
  t.y = r.engine.y;
  return t;
}

// Doubles compared as bits: equal values that differ in their last bit,
// or a zero of the other sign, are a fault here.
void same_bits(const std::vector<double>& a, const std::vector<double>& b, const char* what, unsigned helpers) {
  ASSERT_EQ(a.size(), b.size()) << what << " with " << helpers << " helpers";
  for (size_t i = 0; i < a.size(); ++i)
    ASSERT_EQ(std::bit_cast<uint64_t>(a[i]), std::bit_cast<uint64_t>(b[i]))
        << what << " " << i << " with " << helpers << " helpers: " << a[i] << " against " << b[i];
}

// Groups large enough to share their passes, full and with holes (whose
// cuts and fixed cells leave rows of other lengths and a cover that may
// fail), and a long band whose solves take the long rules of restarts:
// the same bits with no team and with 0, 1, 2 and 7 helpers.
TEST(TeamThreads, TheEngineGivesTheSameBitsOnEveryTeam) {
  std::mt19937 rng(71);
  struct Shape {
    int w, h;
    double keep;
  };
  for (auto [w, h, keep] : {Shape{64, 64, 1.0}, Shape{64, 64, 0.93}, Shape{64, 64, 0.8}, Shape{600, 15, 1.0}}) {
    TriPatch p = tri_patch(rng, w, h, keep);
    ASSERT_GE(p.tri.size(), kTuning.engine_team_from);
    if (h < w) {
      ASSERT_GE(p.tri.size(), kTuning.engine_long_from);
    }
    Trace alone = trace(p, nullptr);
    for (unsigned helpers : {0u, 1u, 2u, 7u}) {
      Crew crew(helpers);
      Trace t = trace(p, &crew.team);
      EXPECT_EQ(t.root, alone.root) << keep << " " << helpers;
      EXPECT_EQ(t.work, alone.work) << keep << " " << helpers;
      EXPECT_EQ(t.iterations, alone.iterations) << keep << " " << helpers;
      same_bits(t.lower, alone.lower, "lower", helpers);
      same_bits(t.upper, alone.upper, "upper", helpers);
      same_bits(t.price, alone.price, "price", helpers);
      same_bits(t.value, alone.value, "value", helpers);
      same_bits(t.x, alone.x, "x", helpers);
      same_bits(t.y, alone.y, "y", helpers);
    }
  }
}

// The triangles' rows run by a loop of their own, without the loop over
// entries and the products by 1: after a root with its cuts, warm solves
// give the same bits as the engine with every row taken by the plain
// loop, alone and on a team of three.
TEST(TeamThreads, TheTrianglesOwnLoopGivesThePlainLoopsBits) {
  std::mt19937 rng(79);
  for (double keep : {0.93, 0.8}) {
    TriPatch p = tri_patch(rng, 64, 64, keep);
    Relaxation r = make_relaxation(p.cells, p.tri);
    relax_strengthen(r, p.tri, p.first, p.list);
    ASSERT_EQ(size_t(r.engine.plain), p.tri.size());
    ASSERT_GT(r.engine.rhs.size(), p.tri.size()) << keep;  // cuts after the triangles
    for (unsigned helpers : {0u, 2u}) {
      Crew crew(helpers);
      Engine fast = r.engine, plain = r.engine;
      plain.plain = 0;
      if (helpers > 0) fast.team = plain.team = &crew.team;
      std::mt19937 fix(5);
      std::vector<CellState> status(size_t(p.cells), CellState::kOpen);
      for (int node = 0; node < 4; ++node) {
        EngineStop stop = next_node(fix, status, node);
        EngineResult a = engine_solve(fast, status, stop), b = engine_solve(plain, status, stop);
        EXPECT_EQ(a.iterations, b.iterations) << keep << " " << node;
        EXPECT_EQ(a.work, b.work) << keep << " " << node;
        same_bits({a.lower, a.upper}, {b.lower, b.upper}, "bound", helpers);
        same_bits(a.price, b.price, "price", helpers);
        same_bits(a.value, b.value, "value", helpers);
        same_bits(fast.y, plain.y, "y", helpers);
        EXPECT_EQ(lagrangian(fast, status, a.price), lagrangian(plain, status, a.price));
      }
    }
  }
}

// One giant group beside a few small ones, stopped by a step budget: the
// list, the steps and the bound on 2, 3 and 8 threads are those of one.
TEST(TeamThreads, AGiantGroupIsTheSameOnEveryThreadCount) {
  std::mt19937 rng(73);
  TriPatch giant = tri_patch(rng, 110, 110, 0.92);
  ASSERT_GE(giant.tri.size(), 3 * kTuning.engine_team_rows);  // a team of three on three threads
  std::vector<Cell> xy = giant.xy;
  for (int g = 0; g < 4; ++g)
    for (Cell c : tri_patch(rng, 8, 8, 0.9).xy) xy.push_back({c.x + 100 + 20 * g, c.y});
  ExactOptions opt;
  opt.group_steps = 40'000'000;
  opt.anytime = true;
  ExactResult one = exact_cover(xy, opt);
  // Not vacuous: the search went past its trial without the relaxation.
  ASSERT_GT(one.steps, kTuning.relax_trial_passes * (giant.tri.size() + 1));
  for (unsigned threads : {2u, 3u, 8u}) {
    opt.threads = threads;
    ExactResult many = exact_cover(xy, opt);
    EXPECT_EQ(many.solved, one.solved) << threads;
    EXPECT_EQ(many.positions, one.positions) << threads;
    EXPECT_EQ(many.steps, one.steps) << threads;
    EXPECT_EQ(many.lower, one.lower) << threads;
    EXPECT_EQ(many.found, one.found) << threads;
  }
}

}  // namespace
