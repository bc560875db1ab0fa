// End-to-end: each row runs a built program on instance text and compares
// standard output, standard error and the exit status exactly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <regex>
#include <string>
#include <vector>

#include "lattice/io.h"
#include "tests/run.h"

using namespace tri;

namespace {

struct C {
  int x, y;
};

std::string inst(const std::vector<C>& cells, const char* header = " 0 0.5\n") {
  std::string t = std::to_string(cells.size()) + header;
  for (C c : cells) t += std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
  return t;
}

std::string ans(const std::vector<C>& cells) { return inst(cells, "\n"); }

std::vector<std::string> lattice_programs() {
  std::vector<std::string> v = programs("lattice"), e = programs("exact");
  v.insert(v.end(), e.begin(), e.end());
  return v;
}

struct Case {
  const char* name;
  const char* program;
  std::string input;
  std::string out;
  std::string err;  // exact; empty when nothing may be written
  int status = 0;
  const char* args = "";
};

const std::vector<C> kHex = {{0, 0}, {-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};
const std::vector<C> kNine = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};

std::string too_many(int32_t n) {
  return "the cell count " + std::to_string(n) + " is more than this machine can hold (" + std::to_string(cell_limit(16)) +
         " cells)";
}

std::vector<C> reversed(std::vector<C> v) { return {v.rbegin(), v.rend()}; }

// k triangles far apart, and their anchors (30i, 0), all of class 0.
std::vector<C> triangles(int k) {
  std::vector<C> v;
  for (int i = 0; i < k; ++i) v.insert(v.end(), {{30 * i, 0}, {30 * i + 1, 0}, {30 * i, 1}});
  return v;
}

std::vector<C> anchors(int k) {
  std::vector<C> v;
  for (int i = 0; i < k; ++i) v.push_back({30 * i, 0});
  return v;
}

std::string warn(const char* program, const std::string& what) {
  return std::string(program) + ": warning: " + what + "\n";
}
std::string error(const char* program, const std::string& what) {
  return std::string(program) + ": error: " + what + "\n";
}

std::vector<Case> cases() {
  std::vector<Case> v;
  // The instance text, through solve_class.
  const char* p = "solve_class";
  v.push_back({"header_only_zero", p, "0 0 0\n", "0\n", ""});
  v.push_back({"empty_input", p, "", "0\n", warn(p, "the input is empty; answering for no cells")});
  v.push_back({"blank_input", p, " \n\t\n", "0\n", warn(p, "the input is empty; answering for no cells")});
  v.push_back({"one_cell_per_line", p, inst({{0, 0}, {1, 0}, {0, 1}}), "1\n0 0\n", ""});
  v.push_back({"all_on_one_line", p, "3 0 0.5 0 0 1 0 0 1", "1\n0 0\n", ""});
  v.push_back({"odd_white_space", p, "\v\f 3\r\n0\t0.5\n\n0   0\n1 0 0 1\n", "1\n0 0\n", ""});
  v.push_back({"signs_and_leading_zeros", p, "+3 -0 .5e+1 +00 -0 01 000 0 +1", "1\n0 0\n", ""});
  v.push_back({"fewer_cells_than_n", p, "3 0 0.5\n1 0\n0 1\n", "1\n0 0\n",
               warn(p, "the input ended after 2 of 3 cells; the rest read as 0 0")});
  v.push_back({"n_two_five_cells", p, "2 0 0.5\n0 0\n1 0\n0 1\n5 5\n6 6\n", "0\n", ""});
  v.push_back({"negative_coordinates", p, inst({{-3, 6}, {-2, 6}, {-3, 7}, {-2, 7}}), "1\n-3 7\n", ""});
  v.push_back({"count_line_of_ten", p, inst(triangles(10)), ans(anchors(10)), ""});
  v.push_back({"cost_gamma_ignored_1", p, inst(kNine, " 0 0.5\n"), "3\n0 0\n1 1\n2 2\n", ""});
  v.push_back({"cost_gamma_ignored_2", p, inst(kNine, " 99 3e-2\n"), "3\n0 0\n1 1\n2 2\n", ""});
  v.push_back({"trailing_garbage_ignored", p, inst({{0, 0}, {1, 0}, {0, 1}}) + "junk \x01\xff", "1\n0 0\n", ""});
  v.push_back({"gamma_not_a_number", p, "3 0 zz 0 0 1 0 0 1\n", "0\n",
               warn(p, "gamma is not a number; all 3 cells read as 0 0")});
  v.push_back({"non_number_mid_cell", p, "3 0 0 0 0 1 x 0 1\n", "0\n",
               warn(p, "y of cell 1 is not a number; the rest read as 0")});
  v.push_back({"n_not_a_number", p, "abc\n", "0\n",
               warn(p, "the input does not start with a cell count; answering for no cells")});
  v.push_back({"negative_n", p, "-3 0 0\n", "", error(p, "the cell count -3 is negative"), 1});
  v.push_back({"huge_n", p, "99999999999 0 0\n", "", error(p, "the cell count is beyond the 32-bit range"), 1});
  v.push_back({"header_only_n3", p, "3 0 0.5\n", "0\n", warn(p, "the input ended after 0 of 3 cells; the rest read as 0 0")});
  v.push_back({"cost_beyond_range", p, "3 99999999999 0.5 0 0 1 0 0 1", "0\n",
               warn(p, "cost is beyond the 32-bit range; all 3 cells read as 0 0")});
  v.push_back({"x_beyond_range", p, "3 0 0 0 0 1 0 -3000000000 1", "0\n",
               warn(p, "x of cell 2 is beyond the 32-bit range and reads as -2147483648; the rest read as 0")});
  v.push_back({"y_beyond_range", p, "3 0 0 0 0 1 0 0 2147483648", "0\n",
               warn(p, "y of cell 2 is beyond the 32-bit range and reads as 2147483647; the rest read as 0")});
  v.push_back({"nul_byte", p, std::string("3 0 0 0 0 1 0\0 0 1", 19), "0\n",
               warn(p, "x of cell 2 is not a number; the rest read as 0")});
  v.push_back({"non_ascii_bytes", p, "3 0 \xc3\xa9 0 0 1 0 0 1", "0\n", warn(p, "gamma is not a number; all 3 cells read as 0 0")});
  v.push_back({"long_run_of_digits", p, "3 0 0 0 0 1 0 0 " + std::string(100000, '9'), "0\n",
               warn(p, "y of cell 2 is beyond the 32-bit range and reads as 2147483647; the rest read as 0")});
  v.push_back({"long_gamma", p, "3 0 0." + std::string(100000, '5') + " 0 0 1 0 0 1", "1\n0 0\n", ""});
  if (cell_limit(16) < 2000000000)  // machines with 64 GiB or more could hold them
    v.push_back({"too_many_for_memory", p, "2000000000 0 0\n", "", error(p, too_many(2000000000)), 1});
  // Cells, directions and classes.
  v.push_back({"three_in_a_row", p, inst({{0, 0}, {1, 0}, {2, 0}}), "0\n", ""});
  v.push_back({"one_triangle", p, inst({{0, 0}, {1, 0}, {0, 1}}), "1\n0 0\n", ""});
  v.push_back({"four_cells", p, inst({{0, 0}, {1, 0}, {0, 1}, {1, 1}}), "1\n0 1\n", ""});
  v.push_back({"eight_cells", p, inst({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}),
               "2\n1 0\n2 1\n", ""});
  v.push_back({"nine_cells", p, inst(kNine), "3\n0 0\n1 1\n2 2\n", ""});
  v.push_back({"nine_cells_reversed", p, inst(reversed(kNine)), "3\n2 2\n1 1\n0 0\n", ""});
  v.push_back({"hexagon", p, inst(kHex), "1\n0 0\n", ""});
  {
    auto h = kHex;
    h.push_back({5, 5});
    v.push_back({"hexagon_and_loner", p, inst(h), "1\n0 0\n", ""});
  }
  v.push_back({"repeat_counts_per_copy", p, inst({{0, 0}, {1, 0}, {0, 1}, {0, 0}}), "1\n0 1\n", ""});
  v.push_back({"repeat_printed_twice", p,
               inst({{0, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 0}, {0, 1}}), "2\n0 0\n0 0\n", ""});
  // The lattice does not wrap at the ends of the 32-bit range.
  v.push_back({"no_wrap_across_ends", p, inst({{0, 2147483647}, {0, -2147483648}, {1, 2147483647}}), "0\n", ""});
  v.push_back({"no_wrap_in_class", p, inst({{-1, 2147483647}, {0, 2147483646}, {0, 2147483647}}),
               "1\n0 2147483646\n", ""});
  // solve_blocks.
  p = "solve_blocks";
  v.push_back({"empty", p, "0 0 0\n", "0\n", ""});
  v.push_back({"one_triangle", p, inst({{1, 0}, {1, -1}, {0, 0}}), "1\n0 0\n", ""});
  v.push_back({"walk_below_top", p, inst({{-1, 1}, {2, -1}, {1, -1}, {0, 0}, {1, 0}}), "2\n1 -1\n2 -1\n", ""});
  v.push_back({"ring_of_eight", p, inst({{-1, 0}, {0, -1}, {1, -1}, {2, -1}, {2, 0}, {1, 1}, {0, 1}, {-1, 1}}),
               "2\n1 1\n2 -1\n", ""});
  v.push_back({"ring_of_six", p, inst({{-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}}), "0\n", ""});
  v.push_back({"hexagon", p, inst(kHex), "1\n0 0\n", ""});
  v.push_back({"path", p, inst({{0, 0}, {1, 0}, {2, 0}}), "0\n", ""});
  v.push_back({"repeat_written_once", p, inst({{0, 0}, {1, -1}, {0, 0}, {1, 0}, {0, 0}}), "1\n0 0\n", ""});
  v.push_back({"no_wrap_across_ends", p, inst({{0, 2147483647}, {0, -2147483648}, {1, 2147483647}}), "0\n", ""});
  v.push_back({"no_wrap_in_class", p, inst({{-1, 2147483647}, {0, 2147483646}, {0, 2147483647}}),
               "1\n0 2147483646\n", ""});
  v.push_back({"negative_n", p, "-1 0 0", "", error(p, "the cell count -1 is negative"), 1});
  // solve_cover.
  p = "solve_cover";
  v.push_back({"empty", p, "0 0 0\n", "0\n", ""});
  v.push_back({"no_triangle", p, inst({{0, 0}, {1, 0}, {2, 0}}), "0\n", ""});
  v.push_back({"one_triangle", p, inst({{0, 0}, {-1, 0}, {0, -1}}), "1\n0 0\n", ""});
  v.push_back({"one_triangle_reordered", p, inst({{0, -1}, {-1, 0}, {0, 0}}), "1\n0 0\n", ""});
  v.push_back({"five_triangles", p, inst({{0, 1}, {0, 0}, {1, 1}, {2, 1}, {-1, 1}, {1, 0}, {2, 0}}),
               "2\n0 1\n1 1\n", ""});
  v.push_back({"four_cells_reordered", p, inst({{-1, 1}, {0, -1}, {-1, 0}, {0, 0}}), "1\n-1 0\n", ""});
  v.push_back({"repeat_ignored", p, inst({{0, 1}, {0, 0}, {1, 1}, {2, 1}, {0, 0}, {-1, 1}, {1, 0}, {2, 0}, {0, 1}}),
               "2\n0 1\n1 1\n", ""});
  v.push_back({"no_wrap_across_ends", p, inst({{0, 2147483647}, {0, -2147483648}, {1, 2147483647}}), "0\n", ""});
  // solve_best.
  p = "solve_best";
  v.push_back({"empty", p, "0 0 0\n", "0\n", ""});
  v.push_back({"tie_prints_cover", p, inst({{0, 0}, {-1, 0}, {0, -1}}), "1\n0 -1\n", ""});
  v.push_back({"blocks_shorter", p, inst({{0, 1}, {0, 0}, {1, 1}, {2, 1}, {-1, 1}, {1, 0}, {2, 0}}),
               "2\n0 0\n1 1\n", ""});
  v.push_back({"cover_shorter", p, inst({{1, -1}, {-1, 1}, {0, 1}, {0, 0}, {-1, 2}}), "1\n-1 1\n", ""});
  v.push_back({"example_file", p, read_file(std::string(TRI_SRC) + "/examples/small.txt"), "2\n0 0\n1 1\n", ""});
  v.push_back({"no_wrap_across_ends", p, inst({{0, 2147483647}, {0, -2147483648}, {1, 2147483647}}), "0\n", ""});
  v.push_back({"no_wrap_in_class", p, inst({{-1, 2147483647}, {0, 2147483646}, {0, 2147483647}}),
               "1\n-1 2147483647\n", ""});
  // solve_sweep.
  p = "solve_sweep";
  v.push_back({"empty", p, "0 0 0\n", "0\n", ""});
  v.push_back({"no_triangle", p, inst({{0, 0}, {1, 0}, {2, 0}}), "0\n", ""});
  v.push_back({"one_triangle", p, inst({{0, 0}, {1, 0}, {0, 1}}), "1\n0 0\n", ""});
  v.push_back({"four_cells", p, inst({{0, 0}, {1, 0}, {0, 1}, {1, 1}}), "2\n0 0\n1 1\n", ""});
  v.push_back({"hexagon", p, inst(kHex), "4\n-1 0\n0 -1\n0 1\n1 0\n", ""});
  v.push_back({"nine_cells", p, inst(kNine), "5\n2 2\n1 0\n0 1\n1 2\n2 1\n", ""});
  v.push_back({"repeat_listed_twice", p, inst({{0, 0}, {1, 0}, {0, 1}, {0, 0}}), "2\n0 0\n0 0\n", ""});
  v.push_back({"no_wrap_across_ends", p, inst({{0, 2147483647}, {0, -2147483648}, {1, 2147483647}}), "0\n", ""});
  // The exact searches print the same for every instance.
  static const std::vector<std::string> exact = programs("exact");
  for (const std::string& name : exact) {
    const char* q = name.c_str();
    v.push_back({"empty", q, "0 0 0\n", "0\n", ""});
    v.push_back({"one_cell", q, inst({{4, 4}}), "0\n", ""});
    v.push_back({"two_cells", q, inst({{0, 0}, {1, 0}}), "0\n", ""});
    v.push_back({"one_triangle", q, inst({{0, 0}, {1, 0}, {0, 1}}), "1\n0 0\n", ""});
    v.push_back({"shared_edge", q, inst({{0, 1}, {1, -1}, {1, 0}, {0, 0}}), "1\n1 0\n", ""});
    {
      auto h = std::vector<C>(kHex.begin() + 1, kHex.end());
      h.push_back({0, 0});
      v.push_back({"centre_last", q, inst(h), "1\n0 0\n", ""});
    }
    v.push_back({"smallest_mask", q, inst({{1, 0}, {-1, -1}, {0, 0}, {-1, 0}, {0, 1}, {0, -1}}), "2\n-1 -1\n0 0\n", ""});
    v.push_back({"repeat_is_a_position", q, inst({{0, 0}, {0, 0}, {1, 0}, {0, 1}}), "1\n0 0\n", ""});
    v.push_back({"anchor_only", q, inst({{0, 0}, {0, -1}, {1, -1}}), "1\n0 0\n", ""});
    v.push_back({"three_in_a_row", q, inst({{0, 0}, {-1, 0}, {1, 0}}), "0\n", ""});
    v.push_back({"thirty_cells", q, inst(triangles(10)), ans(anchors(10)), ""});
    v.push_back({"beyond_31_cells", q, inst(triangles(11)), ans(anchors(11)), ""});
    v.push_back({"no_wrap_across_ends", q, inst({{0, 2147483647}, {0, -2147483648}, {1, 2147483647}}), "0\n", ""});
    v.push_back({"negative_n", q, "-2 0 0\n", "", error(q, "the cell count -2 is negative"), 1});
  }
  // count_range.
  p = "count_range";
  struct Values {
    const char* name;
    const char* in;
    const char* out;
  } values[] = {{"345", "3\n3 4 5\n", "4\n"},  {"534", "3 5 3 4", "4\n"},    {"35", "2 3 5", "5\n"},
                {"11", "2 1 1", "1\n"},        {"777", "3 7 7 7", "13\n"},   {"1_10_10", "3 1 10 10", "1\n"},
                {"1_1_10", "3 1 1 10", "0\n"}, {"07", "2 0 7", "0\n"},       {"neg3_5", "2 -3 5", "0\n"},
                {"neg4_0", "2 -4 0", "0\n"},   {"big_values", "2 2147483647 2147483647", "4294967293\n"},
                {"big_sum", "3 2000000000 2000000000 2000000000", "3999999999\n"}};
  for (const Values& x : values) v.push_back({x.name, p, x.in, x.out, ""});
  v.push_back({"missing_values", p, "3 3 4", "0\n", warn(p, "the input ended after 2 of 3 values; the rest read as 0")});
  v.push_back({"non_number", p, "3 3 x 4", "0\n", warn(p, "value 1 is not a number; the rest read as 0")});
  v.push_back({"huge_n_few_values", p, "2000000000 5 6", "0\n",
               warn(p, "the input ended after 2 of 2000000000 values; the rest read as 0")});
  v.push_back({"n_one", p, "1 5", "", error(p, "the value count 1 is below 2: the count needs the two smallest values"), 1});
  v.push_back({"n_zero", p, "0", "", error(p, "the value count 0 is below 2: the count needs the two smallest values"), 1});
  v.push_back({"n_negative", p, "-4 1 2", "",
               error(p, "the value count -4 is below 2: the count needs the two smallest values"), 1});
  v.push_back({"n_beyond_range", p, "9999999999 1 2", "", error(p, "the value count is beyond the 32-bit range"), 1});
  v.push_back({"empty", p, "", "", error(p, "the input is empty: it must start with a value count"), 1});
  v.push_back({"value_beyond_range", p, "3 5 99999999999 7", "0\n",
               warn(p, "value 1 is beyond the 32-bit range and reads as 2147483647; the rest read as 0")});
  // The command line.
  p = "solve_class";
  v.push_back({"bad_argument", p, "", "",
               error(p, "unexpected argument 'instance.txt': the program reads standard input only (see --help)"), 2,
               "instance.txt"});
  v.push_back({"version", p, "", "solve_class 1.0.0\n", "", 0, "--version"});
  v.push_back({"help_with_more", p, "", "", error(p, "unexpected argument 'extra' with --help (see --help)"), 2,
               "--help extra"});
  v.push_back({"unknown_option", p, "", "", error(p, "unknown option '--fast' (see --help)"), 2, "--fast"});
  return v;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.program << " " << c.name; }

class EndToEnd : public testing::TestWithParam<Case> {};

TEST_P(EndToEnd, Row) {
  const Case& c = GetParam();
  RunResult r = run_program(c.program, c.input, c.args);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Table, EndToEnd, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) {
                           return std::string(i.param.program) + "_" + i.param.name;
                         });

TEST(EndToEndExtra, HelpGoesToStandardOutput) {
  for (const std::string& p : programs()) {
    RunResult r = run_program(p, "", "--help");
    EXPECT_EQ(r.status, 0) << p;
    EXPECT_NE(r.out.find("usage:"), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
}

TEST(EndToEndExtra, FailedWriteIsAnError) {
  for (const std::string& p : lattice_programs()) {
    std::string cmd = "echo '3 0 0 0 0 1 0 0 1' | " + bin_path(p) + " > /dev/full 2> " + scratch_dir() + "/full.err";
    int rc = std::system(cmd.c_str());
    EXPECT_NE(rc, 0);
    EXPECT_EQ(read_file(scratch_dir() + "/full.err"),
              p + ": error: cannot write the answer: No space left on device\n");
  }
}

TEST(EndToEndExtra, FailedHelpWriteIsAnError) {
  for (const char* kind : {"lattice", "exact", "count"}) {
    for (const std::string& p : programs(kind)) {
      for (const char* option : {"--help", "--version"}) {
        std::string err = scratch_dir() + "/help.err";
        std::string cmd = bin_path(p) + " " + option + " > /dev/full 2> " + err;
        int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << p << " " << option;
        EXPECT_EQ(read_file(err), p + ": error: cannot write to standard output: No space left on device\n");
      }
    }
  }
}

TEST(EndToEndExtra, StatsLine) {
  std::string small = read_file(std::string(TRI_SRC) + "/examples/small.txt");
  struct {
    const char* program;
    const char* figures;  // between the counts and the times
  } rows[] = {{"solve_best", ""}, {"solve_class", ""}, {"solve_subsets", ", steps [0-9]+"}};
  for (const auto& row : rows) {
    RunResult plain = run_program(row.program, small), r = run_program(row.program, small, "--stats");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, plain.out);  // the answer does not change
    std::string want = std::string("^") + row.program + ": cells 7, distinct 7, triangles 5, removed 2" + row.figures +
                       ", [0-9]+\\.[0-9]{3} s, peak [0-9]+\\.[0-9] MB\n$";
    EXPECT_TRUE(std::regex_match(r.err, std::regex(want))) << r.err;
  }
  // Repeated cells: the distinct count drops, the cell count does not.
  RunResult r = run_program("solve_class", "4 0 0 0 0 1 0 0 1 0 0", "--stats");
  EXPECT_EQ(r.err.rfind("solve_class: cells 4, distinct 3, triangles 1, removed 1, ", 0), 0u) << r.err;
}

}  // namespace
