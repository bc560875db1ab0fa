// The exact search against the plain frame (every mask in ascending order,
// erase and re-insert, the test only when the count is below the best) on
// tiny instances, and against the oracle (tests/oracle/search.h), a plain
// branch and bound, on small instances of every family.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <unordered_set>

#include "cover/cover.h"
#include "exact/relax.h"
#include "exact/search.h"
#include "lattice/io.h"
#include "tests/cells.h"
#include "tests/oracle/search.h"
#include "tests/run.h"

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
    // Every third round with every group remembering its refuted states.
    ExactOptions o{.group_steps = 1u << 30};
    if (round % 3 == 0) o.memo_from = 0;
    ExactResult r = exact_cover(xy, o);
    ASSERT_TRUE(r.solved);
    ASSERT_EQ(r.positions, want);
    // The split bound tried on every group.
    o.split_from = 0;
    ExactResult split = exact_cover(xy, o);
    ASSERT_TRUE(split.solved);
    ASSERT_EQ(split.positions, want);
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

// Never longer than the greedy cover nor shorter than the lower bound, and
// what it deletes leaves no triangle.
TEST(Subsets, BetweenTheLowerBoundAndAHeuristic) {
  std::mt19937 rng(31);
  for (int round = 0; round < 300; ++round) {
    std::vector<Cell> xy = random_cells(rng, 10 + rng() % 60, 4 + int(rng() % 8));
    ExactResult r = exact_cover(xy, {.group_steps = 1u << 30});
    ASSERT_TRUE(r.solved);
    Incidence inc = build_incidence(xy);
    ASSERT_LE(r.positions.size(), run_cover(inc, xy, false).size());
    ASSERT_LE(cover_lower_bound(xy), int64_t(r.positions.size()));
    CellSet left = make_set(xy);
    for (int32_t k : r.positions) erase(left, xy[size_t(k)]);
    ASSERT_FALSE(has_triangle(left, TriangleTest::kAnchoredPairs));
  }
}

TEST(Subsets, GivesUpWithinItsBudget) {
  std::vector<Cell> xy;
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) xy.push_back({x, y});
  ExactResult r = exact_cover(xy, {.group_steps = 1000});
  EXPECT_FALSE(r.solved);
  EXPECT_TRUE(r.positions.empty());
  // The bounds still hold: the smallest colour class is a list, and the
  // packing bound is below every list.
  EXPECT_EQ(r.found, 133);
  EXPECT_GT(r.lower, 0);
  EXPECT_LE(r.lower, r.found);
}

std::vector<Cell> generate(const std::string& family, int cells, int seed, const char* order) {
  RunResult r = run_program("make_instance", "", family + " --cells " + std::to_string(cells) + " --seed " +
                                                     std::to_string(seed) + " --order " + order);
  EXPECT_EQ(r.status, 0) << r.err;
  return parse_cells(r.out);
}

// Wherever the oracle answers, the search gives the same positions; its
// bounds enclose the answer's length. The random order puts positions
// across the lattice, where ties are decided differently.
TEST(Subsets, MatchesTheOracleOnEveryFamily) {
  int compared = 0;
  for (const char* f : {"blob", "sparse", "rows", "tree", "ring", "repeats", "far"})
    for (int cells : {12, 40, 90, 200, 400})
      for (int seed = 1; seed <= 3; ++seed)
        for (const char* order : {"raster", "random"}) {
          std::vector<Cell> xy = generate(f, cells, seed, order);
          oracle::OracleResult want = oracle::oracle_cover(xy, 20'000'000);
          ExactResult got = exact_cover(xy, {.group_steps = 1'000'000'000});
          ASSERT_TRUE(got.solved) << f << " " << cells << " " << seed << " " << order;
          ASSERT_EQ(got.found, int64_t(got.positions.size()));
          ASSERT_EQ(got.lower, got.found);
          // Every group remembering its refuted states: the same answer.
          ExactResult all = exact_cover(xy, {.group_steps = 1'000'000'000, .memo_from = 0});
          ASSERT_TRUE(all.solved) << f << " " << cells << " " << seed << " " << order;
          ASSERT_EQ(all.positions, got.positions) << f << " " << cells << " " << seed << " " << order;
          // The relaxation in every group that can use it: the same answer.
          ExactResult relaxed = exact_cover(xy, {.group_steps = 1'000'000'000, .relax = Relax::kAlways});
          ASSERT_EQ(relaxed.positions, got.positions) << f << " " << cells << " " << seed << " " << order;
          // The split bound tried on every group, and on none.
          for (size_t from : {size_t(0), SIZE_MAX}) {
            ExactResult split = exact_cover(xy, {.group_steps = 1'000'000'000, .split_from = from});
            ASSERT_TRUE(split.solved) << f << " " << cells << " " << seed << " " << order;
            ASSERT_EQ(split.positions, got.positions) << f << " " << cells << " " << seed << " " << order;
          }
          if (!want.solved) continue;
          ++compared;
          ASSERT_EQ(got.positions, want.positions) << f << " " << cells << " " << seed << " " << order;
        }
  EXPECT_GT(compared, 150);
}

// The relaxation only bounds and decides what every list within the
// budget would: with it and without it, the same positions, on families
// whose groups are large enough to use it and small enough for the search
// without it (the oracle covers these sizes only in part).
TEST(Subsets, TheRelaxationChangesNoAnswer) {
  struct Case {
    const char* family;
    int cells;
  };
  int relaxed = 0;
  for (auto [f, cells] : {Case{"tree", 800}, Case{"tree", 2000}, Case{"blob", 1000}, Case{"blob", 3000},
                          Case{"far", 2000}, Case{"repeats", 1500}, Case{"ring", 600}})
    for (int seed = 1; seed <= 3; ++seed)
      for (const char* order : {"raster", "random"}) {
        std::vector<Cell> xy = generate(f, cells, seed, order);
        ExactResult plain = exact_cover(xy, {.group_steps = 1'000'000'000, .relax = Relax::kNever});
        if (!plain.solved) continue;
        ExactResult got = exact_cover(xy, {.group_steps = 1'000'000'000, .relax = Relax::kAlways});
        ASSERT_TRUE(got.solved) << f << " " << cells << " " << seed << " " << order;
        ASSERT_EQ(got.positions, plain.positions) << f << " " << cells << " " << seed << " " << order;
        relaxed += got.steps != plain.steps;
      }
  // The relaxation took part wherever the build has it.
  if (relax_ready()) {
    EXPECT_GT(relaxed, 20);
  }
}

// Full regions, whose answers are colour classes or lists near one: the
// second phase settles their questions by another colour class that fits
// the decisions and by the relaxation's bound with the question's cell
// kept, and after a question the memo settled, the last prices decide
// cells. The oracle's positions wherever it answers, and one answer with
// the relaxation never, after its trial and always, with the memo in
// every group or only the large ones, in both orders (the random one makes
// other classes the answer).
TEST(Subsets, FullRegionsMatchTheOracle) {
  struct Case {
    const char* family;
    std::vector<int> radii;
  };
  int compared = 0;
  for (const Case& c : {Case{"rhombus", {4, 6, 9, 12, 16}}, Case{"hexagon", {2, 3, 5, 6, 8}}})
    for (int radius : c.radii)
      for (const char* density : {"1", "0.97"})
        for (int seed = 1; seed <= 2; ++seed)
          for (const char* order : {"raster", "random"}) {
            std::string args = std::string(c.family) + " --radius " + std::to_string(radius) + " --density " +
                               density + " --seed " + std::to_string(seed) + " --order " + order;
            RunResult made = run_program("make_instance", "", args);
            ASSERT_EQ(made.status, 0) << made.err;
            std::vector<Cell> xy = parse_cells(made.out);
            oracle::OracleResult want = oracle::oracle_cover(xy, 20'000'000);
            std::vector<int32_t> first;
            for (Relax relax : {Relax::kNever, Relax::kAfterTrial, Relax::kAlways})
              for (size_t memo_from : {kTuning.memo_from, size_t(0)}) {
                ExactResult got =
                    exact_cover(xy, {.group_steps = 1'000'000'000, .relax = relax, .memo_from = memo_from});
                ASSERT_TRUE(got.solved) << args;
                if (first.empty()) first = got.positions;
                ASSERT_EQ(got.positions, first) << args;
                if (want.solved) {
                  ASSERT_EQ(got.positions, want.positions) << args;
                }
              }
            compared += want.solved;
          }
  EXPECT_GT(compared, 40);
}

// Dense blobs, whose second phase asks most questions past the close
// solve: the rounding over the whole group, the cuts at the question and
// the search with the close solve's room settle them. The oracle's
// positions wherever it answers, and the same answer with the relaxation
// never, in both orders.
TEST(Subsets, DenseBlobsMatchTheOracle) {
  int compared = 0;
  for (int cells : {60, 120, 240})
    for (const char* density : {"0.8", "0.9", "0.95"})
      for (int seed = 1; seed <= 3; ++seed)
        for (const char* order : {"raster", "random"}) {
          std::string args = "blob --cells " + std::to_string(cells) + " --density " + density + " --seed " +
                             std::to_string(seed) + " --order " + order;
          RunResult made = run_program("make_instance", "", args);
          ASSERT_EQ(made.status, 0) << made.err;
          std::vector<Cell> xy = parse_cells(made.out);
          ExactResult got = exact_cover(xy, {.group_steps = 1'000'000'000, .relax = Relax::kAlways});
          ASSERT_TRUE(got.solved) << args;
          ExactResult plain = exact_cover(xy, {.group_steps = 1'000'000'000, .relax = Relax::kNever});
          if (plain.solved) {
            ASSERT_EQ(plain.positions, got.positions) << args;
          }
          oracle::OracleResult want = oracle::oracle_cover(xy, 20'000'000);
          if (!want.solved) continue;
          ++compared;
          ASSERT_EQ(got.positions, want.positions) << args;
        }
  EXPECT_GT(compared, 30);
}

// The split bound only proves and decides what every list of the fewest
// would: with it and without it, the same positions, on bands of several
// widths, rings, blobs, trees and far instances large enough to use it and
// small enough for the search without it (the band 20 wide once, at its
// plain place in raster order; the wider ones also in random order, the
// one 40 wide also moved with a part of its first row; of 31 cells wide
// the split falls one short).
TEST(Subsets, TheSplitChangesNoAnswer) {
  struct Case {
    const char* family;
    int cells;
    const char* more;
    int seeds;
    bool random;
  };
  int split = 0, compared = 0;
  for (auto [f, cells, more, seeds, random] :
       {Case{"rows", 1200, " --radius 20", 1, false}, Case{"rows", 1500, " --radius 31", 1, true},
        Case{"rows", 1500, " --radius 40", 2, true}, Case{"rows", 2000, " --radius 61", 1, true},
        Case{"ring", 3000, "", 3, true}, Case{"blob", 3000, "", 3, true}, Case{"tree", 3000, "", 3, true},
        Case{"far", 3000, "", 3, true}})
    for (int seed = 1; seed <= seeds; ++seed)
      for (const char* order : {"raster", "random"}) {
        if (!random && std::string(order) == "random") continue;
        RunResult r = run_program("make_instance", "", std::string(f) + " --cells " + std::to_string(cells) +
                                                            " --seed " + std::to_string(seed) + " --order " + order + more);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<Cell> xy = parse_cells(r.out);
        // Without the relaxation, a band the split falls short on and some
        // trees are beyond the search: a smaller budget, and no answer
        // asked of them.
        uint64_t budget = relax_ready() ? 1'000'000'000 : 10'000'000;
        ExactResult plain = exact_cover(xy, {.group_steps = budget, .split_from = SIZE_MAX});
        ExactResult got = exact_cover(xy, {.group_steps = budget, .split_from = 0});
        if (!got.solved && !relax_ready()) continue;
        ASSERT_TRUE(got.solved) << f << " " << cells << more << " " << seed << " " << order;
        ASSERT_EQ(got.found, int64_t(got.positions.size()));
        ASSERT_EQ(got.lower, got.found);
        if (!plain.solved) continue;
        ++compared;
        ASSERT_EQ(got.positions, plain.positions) << f << " " << cells << more << " " << seed << " " << order;
        split += got.steps != plain.steps;
      }
  EXPECT_GT(compared, relax_ready() ? 30 : 20);
  EXPECT_GT(split, relax_ready() ? 25 : 15);
}

// Bands a hundred rows high and rings in random order: the split proves
// the smallest colour class and the questions cost counts per part, so
// the work grows with the cells, not with cells times triangles. The
// bound of a checked answer reaches the fewest too.
TEST(Subsets, TheSplitAnswersLargeBandsAndRings) {
  struct Case {
    const char* family;
    int cells;
    const char* order;
  };
  for (auto [f, cells, order] : {Case{"rows", 100000, "raster"}, Case{"rows", 30000, "random"}, Case{"ring", 100000, "random"}}) {
    std::vector<Cell> xy = generate(f, cells, 1, order);
    ExactResult got = exact_cover(xy, {.group_steps = 1'000'000'000});
    ASSERT_TRUE(got.solved) << f << " " << cells << " " << order;
    EXPECT_LT(got.steps, 100u * uint64_t(cells)) << f << " " << cells << " " << order;
    EXPECT_EQ(got.lower, int64_t(got.positions.size()));
    EXPECT_EQ(cover_lower_bound(xy), got.lower) << f << " " << cells << " " << order;
    CellSet left = make_set(xy);
    for (int32_t k : got.positions) erase(left, xy[size_t(k)]);
    EXPECT_FALSE(has_triangle(left, TriangleTest::kAnchoredPairs));
  }
}

// Given up on, a band still names the split's sum as its lower bound.
TEST(Subsets, AGivenUpBandKeepsTheSplitsBound) {
  std::vector<Cell> xy = generate("rows", 100000, 1, "raster");
  ExactResult r = exact_cover(xy, {.group_steps = 1'000'000});
  EXPECT_FALSE(r.solved);
  EXPECT_EQ(r.found, 33333);
  EXPECT_EQ(r.lower, 33333);
}

// Along a ring or a band a question of the second phase is refuted by a
// chain of forced decisions to the far end; a state that chain passed
// through is refuted again at once, so the work grows with the length, not
// its square (the oracle compares the answers up to 400 cells above).
TEST(Subsets, BandsAndRingsInStepsLinearInTheirLength) {
  struct Case {
    const char* family;
    int cells;
  };
  // rows of 2000 cells: a band two rows high.
  for (auto [f, cells] : {Case{"ring", 1000}, Case{"ring", 4000}, Case{"ring", 16000}, Case{"rows", 2000}}) {
    std::vector<Cell> xy = generate(f, cells, 1, "raster");
    ExactResult got = exact_cover(xy, {.group_steps = 1'000'000'000, .memo_from = 0});
    ASSERT_TRUE(got.solved) << f << " " << cells;
    EXPECT_LT(got.steps, 100u * uint64_t(cells)) << f << " " << cells;
    EXPECT_EQ(got.lower, int64_t(got.positions.size()));
    CellSet left = make_set(xy);
    for (int32_t k : got.positions) erase(left, xy[size_t(k)]);
    EXPECT_FALSE(has_triangle(left, TriangleTest::kAnchoredPairs));
  }
}

// Many groups: each has its own budget, so however many easy groups an
// instance holds, a budget that fits one of them answers it.
TEST(Subsets, BudgetIsPerGroup) {
  std::vector<Cell> xy;
  for (int i = 0; i < 2000; ++i) xy.insert(xy.end(), {{10 * i, 0}, {10 * i + 1, 0}, {10 * i, 1}, {10 * i + 1, 1}});
  ExactResult r = exact_cover(xy, {.group_steps = 100});
  ASSERT_TRUE(r.solved);
  EXPECT_EQ(r.groups, 2000);
  EXPECT_EQ(r.largest, 4);
  EXPECT_EQ(r.positions.size(), 2000u);
  EXPECT_LT(r.steps, 2000u * 100);
  EXPECT_FALSE(oracle::oracle_cover(xy, 2000 * 10).solved);
}

// The programs' budget grows with the group between its least and most;
// one named on the command line is the same for every group. The budget
// of a give-up is that of the first group given up on.
TEST(Subsets, BudgetGrowsWithTheGroup) {
  struct Case {
    uint64_t given;
    size_t cells;
    uint64_t budget;
  };
  const Case cases[] = {
      {0, 3, kTuning.max_steps},
      {0, kTuning.max_steps / kTuning.steps_per_cell + 7, (kTuning.max_steps / kTuning.steps_per_cell + 7) * kTuning.steps_per_cell},
      {0, kTuning.steps_most / kTuning.steps_per_cell * 3, kTuning.steps_most},
      {0, SIZE_MAX, kTuning.steps_most},
      {20, 3, 20},
      {20, 1'000'000, 20},
  };
  for (const Case& c : cases) EXPECT_EQ(group_budget(budget_options(c.given), c.cells), c.budget) << c.given << " " << c.cells;
  EXPECT_EQ(group_budget({.group_steps = 500, .steps_per_cell = 10, .steps_most = 100}, 1000), 500u);

  std::vector<Cell> xy = {{0, 0}, {1, 0}, {0, 1}};
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) xy.push_back({x + 100, y});
  ExactResult r = exact_cover(xy, {.group_steps = 1000, .steps_per_cell = 2});
  EXPECT_FALSE(r.solved);
  EXPECT_EQ(r.budget, 1000u);
  r = exact_cover(xy, {.group_steps = 10, .steps_per_cell = 2});
  EXPECT_FALSE(r.solved);
  EXPECT_EQ(r.budget, 800u);
}

// The groups are shared out among threads, and the outcomes joined in the
// groups' order: the answer, the steps and the bounds of a search given up
// on are those of one thread. The hard square lies between easy groups,
// which are searched all the same.
TEST(Subsets, EveryThreadCountGivesTheSameResult) {
  struct Case {
    std::string name;
    std::vector<Cell> xy;
    uint64_t budget;
    Relax relax;  // on the tree, so that several threads solve relaxations at once
  };
  std::vector<Case> cases{{"blob", generate("blob", 3000, 2, "random"), 1'000'000'000, Relax::kAfterTrial},
                          {"tree", generate("tree", 3000, 1, "random"), 1'000'000'000, Relax::kAlways},
                          {"rows", generate("rows", 20000, 1, "random"), 1'000'000'000, Relax::kAfterTrial}};
  std::vector<Cell> mixed;
  for (int y : {0, 200})
    for (int i = 0; i < 1000; ++i) mixed.insert(mixed.end(), {{10 * i, y}, {10 * i + 1, y}, {10 * i, y + 1}, {10 * i + 1, y + 1}});
  for (int x = 0; x < 20; ++x)
    for (int y = 100; y < 120; ++y) mixed.push_back({x, y});
  cases.push_back({"mixed", mixed, 1000, Relax::kAfterTrial});
  // Strips along their positions (the strip's programme answers each),
  // a snake out of order (it counts the fewest from an end) and bands
  // (the rounding's windows).
  std::vector<Cell> strips;
  for (int k = 0; k < 6; ++k)
    for (int x = 0; x < 400; ++x)
      for (int y = 0; y < 3; ++y) strips.push_back({x, 10 * k + y});
  cases.push_back({"strips", strips, 1'000'000'000, Relax::kAfterTrial});
  cases.push_back({"snake", generate("snake", 4000, 2, "random"), 1'000'000'000, Relax::kAfterTrial});
  cases.push_back({"bands", generate("bands", 2500, 3, "random"), 1'000'000'000, Relax::kAfterTrial});
  // A rhombus with holes, large enough that its questions try patches.
  RunResult holed = run_program("make_instance", "", "rhombus --radius 60 --density 0.97 --seed 1");
  ASSERT_EQ(holed.status, 0) << holed.err;
  cases.push_back({"holed", parse_cells(holed.out), 1'000'000'000, Relax::kAfterTrial});
  for (const Case& c : cases) {
    ExactResult one = exact_cover(c.xy, {.group_steps = c.budget, .threads = 1, .relax = c.relax});
    if (c.name == "mixed") {
      EXPECT_FALSE(one.solved);
      EXPECT_EQ(one.found, 1000 + 133 + 1000);
    } else {
      EXPECT_TRUE(one.solved) << c.name;
    }
    for (unsigned threads : {2u, 3u, 8u}) {
      ExactResult got = exact_cover(c.xy, {.group_steps = c.budget, .threads = threads, .relax = c.relax});
      EXPECT_EQ(got.solved, one.solved) << c.name << " " << threads;
      EXPECT_EQ(got.positions, one.positions) << c.name << " " << threads;
      EXPECT_EQ(got.steps, one.steps) << c.name << " " << threads;
      EXPECT_EQ(got.found, one.found) << c.name << " " << threads;
      EXPECT_EQ(got.lower, one.lower) << c.name << " " << threads;
      EXPECT_EQ(got.groups, one.groups) << c.name << " " << threads;
      EXPECT_EQ(got.largest, one.largest) << c.name << " " << threads;
    }
  }
}

// Given up on, the search with anytime still answers: every group given
// up on by the shortest list it found, which leaves no triangle; its
// length and bound are those of the search without anytime, which lists
// nothing, and the bound is cover_lower_bound's with the same budget. The
// same for every thread count.
TEST(Subsets, AnytimeAnswersWithTheShortestListFound) {
  struct Case {
    const char* name;
    std::vector<Cell> xy;
    uint64_t budget;
  };
  std::vector<Cell> mixed;  // easy squares before and after a hard one
  for (int y : {0, 200})
    for (int i = 0; i < 300; ++i) mixed.insert(mixed.end(), {{10 * i, y}, {10 * i + 1, y}, {10 * i, y + 1}, {10 * i + 1, y + 1}});
  for (int x = 0; x < 20; ++x)
    for (int y = 100; y < 120; ++y) mixed.push_back({x, y});
  std::vector<Case> cases{{"tree", generate("tree", 3000, 2, "random"), 100'000},
                          {"blob", generate("blob", 4000, 3, "random"), 2'000},
                          {"mixed", mixed, 1000}};
  for (const Case& c : cases) {
    ExactResult plain = exact_cover(c.xy, {.group_steps = c.budget});
    ASSERT_FALSE(plain.solved) << c.name;
    EXPECT_TRUE(plain.positions.empty()) << c.name;
    std::vector<int32_t> first;
    for (unsigned threads : {1u, 2u, 8u}) {
      ExactResult r = exact_cover(c.xy, {.group_steps = c.budget, .threads = threads, .anytime = true});
      EXPECT_FALSE(r.solved) << c.name;
      EXPECT_EQ(r.found, int64_t(r.positions.size())) << c.name;
      EXPECT_EQ(r.found, plain.found) << c.name;
      EXPECT_EQ(r.lower, plain.lower) << c.name;
      EXPECT_EQ(r.steps, plain.steps) << c.name;
      EXPECT_LE(r.lower, r.found) << c.name;
      EXPECT_EQ(cover_lower_bound(c.xy, {.group_steps = c.budget, .threads = threads}), r.lower) << c.name;
      CellSet left = make_set(c.xy);
      for (int32_t k : r.positions) erase(left, c.xy[size_t(k)]);
      EXPECT_FALSE(has_triangle(left, TriangleTest::kSixDirections)) << c.name << " " << threads;
      if (threads == 1) first = r.positions;
      EXPECT_EQ(r.positions, first) << c.name << " " << threads;
    }
    // The easy squares are answered by their optimum, one cell each.
    if (std::string(c.name) == "mixed") {
      EXPECT_EQ(plain.found, 600 + 133);
    }
  }
}

// The lower bound of triangles that share no cell is one cell each (the
// bound below every list: BetweenTheLowerBoundAndAHeuristic).
TEST(Subsets, LowerBoundOfDisjointTriangles) {
  std::vector<Cell> apart;
  for (int i = 0; i < 50; ++i) apart.insert(apart.end(), {{5 * i, 0}, {5 * i + 1, 0}, {5 * i, 1}});
  EXPECT_EQ(cover_lower_bound(apart), 50);
  EXPECT_EQ(cover_lower_bound({}), 0);
}

// With too few steps to prove a group, the bound of a large group comes
// from its relaxation once the search has tried without it: still below the shortest list, and closer to it
// than the packing where the build has the library.
TEST(Subsets, RelaxedLowerBoundHolds) {
  for (int seed = 1; seed <= 3; ++seed)
    for (const char* f : {"tree", "blob"}) {
      std::vector<Cell> xy = generate(f, 3000, seed, "raster");
      // Without the library a tree of this size may be out of reach.
      ExactResult r = exact_cover(xy, {.group_steps = relax_ready() ? 1'000'000'000u : 10'000'000u});
      ASSERT_TRUE(r.solved || !relax_ready()) << f << " " << seed;
      if (!r.solved) continue;
      // Past the search's first try without the relaxation, short of a proof.
      int64_t quick = cover_lower_bound(xy, {.group_steps = 20'000'000});
      ASSERT_LE(quick, int64_t(r.positions.size())) << f << " " << seed;
      if (relax_ready() && std::string(f) == "tree") {
        EXPECT_GE(quick, int64_t(r.positions.size()) * 98 / 100) << f << " " << seed;
      }
    }
}

}  // namespace
