// Properties on generated instances of every family: each lattice program's
// answer is valid, repeatable, and the reference solver is never longer
// than either of its strategies; the exact searches agree and are never
// longer than any heuristic.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "blocks/colors.h"
#include "cover/cover.h"
#include "lattice/io.h"
#include "tests/cells.h"
#include "tests/run.h"

using namespace tri;

namespace {

const std::vector<std::string> kHeuristics = programs("lattice");
const std::vector<std::string> kExact = programs("exact");
const char* const kFamilies[] = {"blob", "sparse", "rows",    "tree",    "ring",  "repeats",
                                 "far",  "rhombus", "hexagon", "snake", "bands", "unions"};

std::string generate(const std::string& family, int cells, int seed, const std::string& extra = "") {
  RunResult r = run_program("make_instance", "",
                            family + " --cells " + std::to_string(cells) + " --seed " + std::to_string(seed) + " " + extra);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

size_t answer_length(const std::string& out) { return size_t(std::stoull(out.substr(0, out.find('\n')))); }

int check(const std::string& instance, const std::string& answer, std::string* report = nullptr) {
  std::string path = scratch_dir() + "/check.in";
  write_file(path, instance);
  RunResult r = run_program("check_answer", answer, path);
  if (report) *report = r.out + r.err;
  return r.status;
}

struct Param {
  const char* family;
  int cells;
};

// Names the case in test listings, instead of its bytes.
void PrintTo(const Param& p, std::ostream* os) { *os << p.family << " " << p.cells; }

class Generated : public testing::TestWithParam<Param> {};

TEST_P(Generated, HeuristicsAreValidAndStable) {
  for (int seed = 1; seed <= 2; ++seed) {
    std::string inst = generate(GetParam().family, GetParam().cells, seed);
    std::vector<Cell> xy = parse_cells(inst);
    std::string best;
    for (const std::string& p : kHeuristics) {
      RunResult a = run_program(p, inst), b = run_program(p, inst);
      ASSERT_EQ(a.status, 0) << p << a.err;
      ASSERT_EQ(a.err, "");
      ASSERT_EQ(a.out, b.out) << p;
      std::string report;
      ASSERT_EQ(check(inst, a.out, &report), 0) << p << "\n" << report;
      if (p == "solve_best") best = a.out;
    }
    size_t n_best = answer_length(best);
    ASSERT_LE(n_best, colors(xy).size());
    ASSERT_LE(n_best, greedy(xy).size());
  }
}

// The two strategies of the reference solver on one placement, the set
// copied and the groups shared, run at once: each gives the answer it
// gives alone. A shuffled blob (grouped), the same in rows (not
// grouped), far patches with repeats and cells at the 32-bit ends, and
// cells too scattered for a bitmap.
TEST(Strategies, ShareOnePlacement) {
  std::mt19937 rng(31);
  std::vector<Cell> blob = random_cells(rng, 30000, {250, 200, 3000, 0});
  std::vector<Cell> rows = blob;
  std::sort(rows.begin(), rows.end(), [](Cell a, Cell b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::vector<Cell> patches = far_cells(rng, 20000, {120, 150, 2000, 0});
  std::vector<Cell> sparse = random_cells(rng, 6000, {1 << 20, 1 << 20, 100, 0});
  for (const std::vector<Cell>* xy : {&blob, &rows, &patches, &sparse}) {
    std::vector<Cell> want_a = colors(*xy), want_b = greedy(*xy);
    for (unsigned threads : {1u, 4u}) {
      Placed p = place_cells(*xy, threads), q = p;
      EXPECT_EQ(p.groups != nullptr, xy == &blob || xy == &patches);
      std::vector<Cell> a;
      std::thread t([&] { a = colors(*xy, std::move(p), threads); });
      std::vector<Cell> b = greedy(*xy, std::move(q), threads);
      t.join();
      ASSERT_EQ(a, want_a) << threads;
      ASSERT_EQ(b, want_b) << threads;
    }
  }
}

std::vector<Param> params() {
  std::vector<Param> v;
  for (const char* f : kFamilies)
    for (int cells : {0, 1, 3, 7, 20, 100, 1000, 5000}) v.push_back({f, cells});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Families, Generated, testing::ValuesIn(params()),
                         [](const testing::TestParamInfo<Param>& i) {
                           return std::string(i.param.family) + "_" + std::to_string(i.param.cells);
                         });

TEST(Exact, AgreeAndNeverLongerThanAHeuristic) {
  for (const char* f : {"blob", "sparse", "tree", "ring", "repeats", "far"}) {
    for (int cells : {5, 12, 20, 31, 40, 60}) {
      for (int seed = 1; seed <= 2; ++seed) {
        std::string inst = generate(f, cells, seed);
        RunResult a = run_program(kExact[0], inst);
        ASSERT_EQ(a.status, 0) << a.err;
        for (const std::string& e : kExact) ASSERT_EQ(run_program(e, inst).out, a.out) << e << " " << f << " " << cells;
        ASSERT_EQ(check(inst, a.out), 0);
        for (const std::string& p : kHeuristics) ASSERT_LE(answer_length(a.out), answer_length(run_program(p, inst).out)) << p;
      }
    }
  }
}

// Beyond the oracle's reach: every family's instances of a few
// thousand cells are answered, no longer than the reference solver, and
// check_answer's lower bound stays below the exact length.
TEST(Exact, LargerFamiliesAnsweredAndBounded) {
  for (const char* f : {"blob", "sparse", "rows", "ring", "repeats", "far"}) {
    for (int seed = 1; seed <= 2; ++seed) {
      // A band of two rows: wider bands can take the search seconds.
      std::string inst = generate(f, 3000, seed, std::string(f) == "rows" ? "--radius 1500" : "");
      RunResult a = run_program("solve_subsets_v2", inst);
      ASSERT_EQ(a.status, 0) << f << " " << a.err;
      ASSERT_LE(answer_length(a.out), answer_length(run_program("solve_best", inst).out)) << f;
      std::string report;
      ASSERT_EQ(check(inst, a.out, &report), 0) << report;
      size_t at = report.find("lower bound ");
      ASSERT_NE(at, std::string::npos) << report;
      ASSERT_LE(std::stoull(report.substr(at + 12)), answer_length(a.out)) << f << "\n" << report;
    }
  }
}

TEST(CheckAnswer, Verdicts) {
  std::string inst = "4 0 0\n0 0\n1 0\n0 1\n1 1\n";  // two triangles sharing (1,0), (0,1)
  std::string report;
  EXPECT_EQ(check(inst, "1\n1 0\n", &report), 0) << report;
  EXPECT_EQ(report, "cells 4, triangles 2, removed 1, triangles left 0: valid\nremoved 1, lower bound 1, gap 0.0 %\n");
  std::string hexagon = "7 0 0\n0 0\n-1 0\n0 -1\n1 -1\n1 0\n0 1\n-1 1\n";
  EXPECT_EQ(check(hexagon, "3\n-1 0\n1 -1\n0 1\n", &report), 0) << report;
  EXPECT_NE(report.find("removed 3, lower bound 1, gap 200.0 %\n"), std::string::npos) << report;
  EXPECT_EQ(check(inst, "0\n", &report), 1);
  EXPECT_NE(report.find("triangle 0 0, 1 0, 0 1 is left"), std::string::npos) << report;
  EXPECT_EQ(check(inst, "1\n5 5\n", &report), 1);
  EXPECT_NE(report.find("cell 5 5 is not in the instance"), std::string::npos) << report;
  EXPECT_EQ(check(inst, "2\n1 0\n", &report), 1);
  EXPECT_NE(report.find("the count line says 2 but 1 cell follows"), std::string::npos) << report;
  EXPECT_EQ(check(inst, "1\n1 0", &report), 2);
  EXPECT_EQ(check(inst, "one\n", &report), 2);
  EXPECT_EQ(check(inst, "1\n1  0\n", &report), 2);
  EXPECT_EQ(check("3 0 0\n0 0\n", "0\n", &report), 0) << report;  // damaged: three copies of 0 0, no triangle
  RunResult r = run_program("check_answer", "", "/nonexistent/file");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "check_answer: error: cannot open '/nonexistent/file': No such file or directory\n");
}

// What follows "NAME: warning: " on each line of standard error, one line
// per warning, or "" when there is none; prefix is what check_answer puts
// before the reader's words.
std::string warning_of(const std::string& err, const std::string& name, const std::string& prefix = "") {
  std::string head = name + ": warning: " + prefix, said;
  for (size_t at = 0; at < err.size();) {
    size_t end = err.find('\n', at);
    if (end == std::string::npos || err.compare(at, head.size(), head) != 0) return "?" + err;
    said += err.substr(at + head.size(), end - at - head.size()) + "\n";
    at = end + 1;
  }
  return said;
}

// A damaged instance is read by check_answer as by the solvers: the same
// warning, and every solver's answer for it checks as valid.
TEST(CheckAnswer, DamagedInstancesAsTheSolversReadThem) {
  std::string path = scratch_dir() + "/damaged.in";
  for (const char* f : {"blob", "tree", "repeats", "far"}) {
    std::string clean = generate(f, 60, 1);
    std::vector<std::string> damaged;
    size_t z = clean.size();
    for (size_t at : {size_t(0), size_t(1), size_t(3), size_t(7), z / 3, z / 2, z - 2}) {
      damaged.push_back(clean.substr(0, at));                      // cut short
      damaged.push_back(clean.substr(0, at) + "x" + clean.substr(at + 1));  // a byte that is no digit
      damaged.push_back(clean.substr(0, at) + " 99999999999 " + clean.substr(at));  // beyond the range
    }
    for (const std::string& text : damaged) {
      write_file(path, text);
      for (const std::string& p : kHeuristics) {
        RunResult a = run_program(p, text);
        RunResult c = run_program("check_answer", a.out, path);
        if (a.status != 0) {  // refused by the solver: unreadable for the checker
          EXPECT_EQ(c.status, 2) << p << " " << a.err << c.err;
          continue;
        }
        EXPECT_EQ(c.status, 0) << p << "\n" << text << c.out << c.err;
        std::string said = warning_of(a.err, p);
        EXPECT_EQ(warning_of(c.err, "check_answer", path + ": "), said) << p;
      }
    }
  }
}

// 64-bit FNV-1a: enough to notice any change in a generator's bytes.
uint64_t fnv(const std::string& text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Tests and the benchmark cache keep generated instances by their
// arguments, so these bytes must never change; the values were taken
// before the options were checked.
TEST(MakeInstance, SeededBytesStay) {
  struct Row {
    const char* args;
    uint64_t hash;
  } rows[] = {
      {"blob --cells 100000", 0xb6fc2ed415a3ce91ull},
      {"sparse --cells 100000", 0xc5f799d04b81dd3eull},
      {"rows --cells 100000", 0x0f55d808b62bd389ull},
      {"tree --cells 100000", 0x7e780a51a331e722ull},
      {"ring --cells 100000", 0x31b7175b460f59c3ull},
      {"repeats --cells 100000", 0x0acf691464ce6c40ull},
      {"far --cells 100000", 0xf820396f602c6f54ull},
      {"values --cells 100000", 0xa2bfe9de1a8b3b1dull},
      {"rows --cells 1001", 0x4eaf633ea00a2b79ull},
      {"blob --cells 5000 --seed 7 --density 0.3 --order random", 0x831b3b627539a847ull},
      {"tree --cells 5000 --seed 3 --radius 40", 0x4d2b2d9b3f995bd4ull},
      {"repeats --cells 5000 --seed 2 --density 0.5", 0xa4aa7123d82b3a7full},
      {"sparse --cells 5000 --seed 5 --density 0.5", 0x493fccc81fecfaa4ull},
      {"values --cells 5000 --seed 4 --radius 77", 0x446ce98ceaa0c0ddull},
      {"rows --cells 34166 --seed 2", 0x87358e2ae77deac7ull},
      {"ring --cells 3000 --seed 3", 0xe38771633392db80ull},
      {"rhombus --radius 102 --density 0.97 --seed 2", 0xe34eeb01b8263d21ull},
      {"hexagon --radius 60 --seed 3", 0xf3032bb9b3fbb3f2ull},
      {"snake --cells 20000 --seed 2", 0x675d909ce38807e8ull},
      {"bands --cells 20000 --seed 3 --order random", 0xd88989bd06bcb6c3ull},
      {"unions --cells 20000 --seed 3", 0x3393279efcd39e3eull},
  };
  for (const Row& r : rows) {
    RunResult g = run_program("make_instance", "", r.args);
    ASSERT_EQ(g.status, 0) << r.args << g.err;
    EXPECT_EQ(fnv(g.out), r.hash) << r.args;
  }
}

// A band narrower than the cell count has triangles at every size; up to
// 1000 cells the default width is the square root.
TEST(MakeInstance, SmallRowsHaveTriangles) {
  for (int cells : {3, 4, 5, 8, 30, 101, 999, 1000, 1001}) {
    RunResult a = run_program("solve_class", generate("rows", cells, 1));
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_GT(answer_length(a.out), 0u) << cells;
  }
}

TEST(MakeInstance, SameSeedSameBytes) {
  for (const char* f : kFamilies) {
    EXPECT_EQ(generate(f, 500, 9), generate(f, 500, 9));
    std::string one = generate(f, 500, 1), two = generate(f, 500, 2), three = generate(f, 500, 3);
    EXPECT_NE(one, two) << f;
    EXPECT_NE(two, three) << f;
    EXPECT_NE(one, three) << f;
  }
  std::string text = generate("far", 4000, 1);
  std::vector<Cell> xy = parse_cells(text);
  bool edge = false, overflow = false;
  for (Cell c : xy) {
    edge |= c.x == INT32_MAX || c.x == INT32_MIN || c.y == INT32_MAX || c.y == INT32_MIN;
    overflow |= int64_t(c.y) - c.x > INT32_MAX || int64_t(c.y) - c.x < INT32_MIN;
  }
  EXPECT_TRUE(edge);
  EXPECT_TRUE(overflow);
}

// The distinct cells moved so that the lowest x and the lowest y are 0.
std::set<Cell> shape(const std::vector<Cell>& xy) {
  int32_t x = INT32_MAX, y = INT32_MAX;
  for (Cell c : xy) x = std::min(x, c.x), y = std::min(y, c.y);
  std::set<Cell> s;
  for (Cell c : xy) s.insert({c.x - x, c.y - y});
  return s;
}

// The pieces the cells fall into, neighbours joined.
int pieces(const std::vector<Cell>& xy) {
  std::set<Cell> left(xy.begin(), xy.end());
  int count = 0;
  while (!left.empty()) {
    ++count;
    std::vector<Cell> stack{*left.begin()};
    left.erase(left.begin());
    while (!stack.empty()) {
      Cell c = stack.back();
      stack.pop_back();
      for (int d = 0; d < 6; ++d) {
        Cell q;
        if (around(c, d, q) && left.erase(q)) stack.push_back(q);
      }
    }
  }
  return count;
}

// For rows and ring the seed changes the shape, not only its place (the
// width and where the band starts, the radius and where each ring starts),
// and the bands of other seeds end in a partial row.
TEST(MakeInstance, SeedsChangeTheShapeOfBandsAndRings) {
  for (const char* f : {"rows", "ring"})
    for (int cells : {100, 10000, 34166}) {
      std::set<Cell> one = shape(parse_cells(generate(f, cells, 1))), two = shape(parse_cells(generate(f, cells, 2))),
                     three = shape(parse_cells(generate(f, cells, 3)));
      EXPECT_NE(one, two) << f << " " << cells;
      EXPECT_NE(two, three) << f << " " << cells;
      EXPECT_NE(one, three) << f << " " << cells;
    }
  for (int seed = 2; seed <= 4; ++seed) {
    std::map<int32_t, size_t> row;  // cells on each row
    for (Cell c : parse_cells(generate("rows", 10000, seed))) ++row[c.y];
    auto [fewest, most] =
        std::minmax_element(row.begin(), row.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_LT(fewest->second, most->second) << seed;
  }
}

// The regions hold all their positions when full, about D of them at
// density D, and at most N with --cells; snakes, bands and unions hold N
// distinct cells, a snake in one piece.
TEST(MakeInstance, RegionsSnakesAndBandsHoldTheirCells) {
  struct Row {
    const char* args;
    size_t low, high;  // the count of distinct cells
    int pieces;        // 0: not counted
  } rows[] = {
      {"hexagon --radius 1", 7, 7, 1},
      {"hexagon --radius 60", 10981, 10981, 1},
      {"hexagon --radius 120 --seed 3", 43561, 43561, 1},
      {"rhombus --radius 100", 10000, 10000, 1},
      {"rhombus --radius 300 --seed 2", 90000, 90000, 1},
      {"hexagon --radius 60 --cells 5000", 5000, 5000, 1},
      {"rhombus --radius 10 --cells 500", 100, 100, 1},
      {"rhombus --cells 10001", 10001, 10001, 1},
      {"hexagon --cells 10000 --density 0.9 --seed 5", 10000, 10000, 0},
      {"rhombus --radius 300 --density 0.97", 87000, 88000, 0},
      {"hexagon --radius 60 --density 0.5 --seed 4", 5200, 5800, 0},
      {"snake --cells 20000 --radius 4", 20000, 20000, 1},
      {"snake --cells 20000 --seed 3", 20000, 20000, 1},
      {"snake --cells 777 --radius 1", 777, 777, 1},
      {"snake --cells 50 --radius 100", 50, 50, 1},
      {"bands --cells 20000 --seed 2", 20000, 20000, 0},
      {"bands --cells 30000 --radius 3 --order random", 30000, 30000, 0},
      {"bands --cells 3 --radius 9", 3, 3, 0},
      {"unions --cells 20000 --seed 2", 20000, 20000, 0},
      {"unions --cells 5000 --radius 80 --order random", 5000, 5000, 0},
      {"unions --cells 3 --radius 1", 3, 3, 0},
  };
  for (const Row& r : rows) {
    RunResult g = run_program("make_instance", "", r.args);
    ASSERT_EQ(g.status, 0) << r.args << g.err;
    std::vector<Cell> xy = parse_cells(g.out);
    size_t distinct = std::set<Cell>(xy.begin(), xy.end()).size();
    EXPECT_EQ(distinct, xy.size()) << r.args;
    EXPECT_GE(xy.size(), r.low) << r.args;
    EXPECT_LE(xy.size(), r.high) << r.args;
    if (r.pieces) {
      EXPECT_EQ(pieces(xy), r.pieces) << r.args;
    }
  }
  // Seed 1 puts the regions at their plain place.
  for (Cell c : parse_cells(run_program("make_instance", "", "hexagon --radius 9").out))
    EXPECT_LE(std::max({std::abs(c.x), std::abs(c.y), std::abs(c.x + c.y)}), 9);
  for (Cell c : parse_cells(run_program("make_instance", "", "rhombus --radius 9").out))
    EXPECT_TRUE(c.x >= 0 && c.x < 9 && c.y >= 0 && c.y < 9);
}

}  // namespace
