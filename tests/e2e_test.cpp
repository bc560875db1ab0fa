// End-to-end: each row runs a built program on instance text and compares
// standard output, standard error and the exit status exactly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "lattice/io.h"
#include "tests/run.h"

using namespace tri;

namespace {

// A plain pair of ints, so rows can be written as nested braces. The lowest coordinate goes in as
// -2147483648: the literal is wider than int, but a constant whose value fits is no narrowing, so
// the braces still compile.
struct C {
  int x, y;
};

// The count comes straight from the vector's size and the header is pasted right behind it, so a
// header has to bring its own leading space and its line feed. Three cells with the default give
// "3 0 0.5" and then three lines "x y".
std::string inst(const std::vector<C>& cells, const char* header = " 0 0.5\n") {
  std::string t = std::to_string(cells.size()) + header;
  for (C c : cells) t += std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
  return t;
}

// An answer has the layout of an instance whose first line holds the count alone: {{0, 0}} becomes
// "1", then "0 0".
std::string ans(const std::vector<C>& cells) { return inst(cells, "\n"); }

// The kinds "lattice" and "exact" joined. The thread check in Row, the help check of the offsets,
// the full-device check and the file operand check all take their programs from here.
std::vector<std::string> lattice_programs() {
  std::vector<std::string> v = programs("lattice"), e = programs("exact");
  v.insert(v.end(), e.begin(), e.end());
  return v;
}

// Rows are filled by position, so the order of the fields is part of the table and a new field
// belongs at the end with a default. The const char* fields keep only a pointer: what they point
// to must outlive cases(), which string literals do. Text built at run time goes into the
// std::string fields.
struct Case {
  const char* name;
  const char* program;
  std::string input;
  std::string out;
  std::string err;  // exact; empty when nothing may be written
  int status = 0;
  const char* args = "";
  // Written to a scratch file whose path stands for @FILE in args, out and
  // err.
  std::string file = "";
  // Rows that set this leave out empty, as nothing comes back to compare; what they test is the
  // error text and the exit status.
  const char* out_to = "";  // where standard output goes instead of being kept
};

// The centre comes first and its six neighbours after it. The centre_last row depends on that, as
// it skips the first element and appends the centre again.
const std::vector<C> kHex = {{0, 0}, {-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};
// A 3 by 3 rhombus, row by row, holding 8 triangles. The order matters to the expected answers,
// since several programs print in input order or choose by position.
const std::vector<C> kNine = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};

const size_t kClassBytes = 12;  // what solve_class declares it needs a cell

// The limit is asked for at run time, since it depends on the machine; a number written into the
// table would fit one machine alone.
std::string too_many(int32_t n) {
  return "the cell count " + std::to_string(n) + " is more than this machine can hold (" +
         std::to_string(cell_limit(kClassBytes)) + " cells)";
}

// The braces pick the constructor that takes two iterators, as a reverse iterator cannot become a
// C.
std::vector<C> reversed(std::vector<C> v) { return {v.rbegin(), v.rend()}; }

// k triangles far apart, and their anchors (30i, 0), all of class 0.
std::vector<C> triangles(int k) {
  // A step of 30 keeps the triangles from touching, so one cell from each is needed. As 30 is a
  // multiple of 3, the shift leaves a cell's class unchanged. Ten triangles make 30 cells, eleven
  // make 33.
  std::vector<C> v;
  for (int i = 0; i < k; ++i) v.insert(v.end(), {{30 * i, 0}, {30 * i + 1, 0}, {30 * i, 1}});
  return v;
}

// The expected list for triangles(k), in the same order of i; the two functions must keep the same
// step.
std::vector<C> anchors(int k) {
  std::vector<C> v;
  for (int i = 0; i < k; ++i) v.push_back({30 * i, 0});
  return v;
}

// The line feed is included, so a row that expects two warnings joins two calls with +.
std::string warn(const char* program, const std::string& what) {
  return std::string(program) + ": warning: " + what + "\n";
}
std::string error(const char* program, const std::string& what) {
  return std::string(program) + ": error: " + what + "\n";
}

// Builds the whole table. p is set again for each program, and the rows below it belong to that
// program until the next change. A row name may return under another program, as "empty" does, but
// not under the same one.
std::vector<Case> cases() {
  std::vector<Case> v;
  // The instance text, through solve_class.
  const char* p = "solve_class";
  // A written count of zero is a proper instance and gives no warning, unlike the two rows below,
  // where no count was given.
  v.push_back({"header_only_zero", p, "0 0 0\n", "0\n", ""});
  v.push_back({"empty_input", p, "", "0\n", warn(p, "the input is empty; answering for no cells")});
  v.push_back({"blank_input", p, " \n\t\n", "0\n", warn(p, "the input is empty; answering for no cells")});
  v.push_back({"one_cell_per_line", p, inst({{0, 0}, {1, 0}, {0, 1}}), "1\n0 0\n", ""});
  v.push_back({"all_on_one_line", p, "3 0 0.5 0 0 1 0 0 1", "1\n0 0\n", ""});
  // Vertical tab, form feed, carriage return, tab and blank lines all separate numbers, and line
  // ends carry no meaning for the layout.
  v.push_back({"odd_white_space", p, "\v\f 3\r\n0\t0.5\n\n0   0\n1 0 0 1\n", "1\n0 0\n", ""});
  // Read as n = 3, cost 0, gamma 5 and the cells (0,0), (1,0), (0,1): a plus sign, a minus before
  // zero, leading zeros and a fraction without its leading digit are all accepted silently.
  v.push_back({"signs_and_leading_zeros", p, "+3 -0 .5e+1 +00 -0 01 000 0 +1", "1\n0 0\n", ""});
  // The missing third cell becomes (0,0), which completes the triangle with (1,0) and (0,1). The
  // answer is therefore one cell and not empty: the filled-in cell takes part in the solving.
  v.push_back({"fewer_cells_than_n", p, "3 0 0.5\n1 0\n0 1\n", "1\n0 0\n",
               warn(p, "the input ended after 2 of 3 cells; the rest read as 0 0")});
  // Reading stops after n cells. With all five cells the first three would form a triangle; with
  // two there is none, and the surplus draws no warning.
  v.push_back({"n_two_five_cells", p, "2 0 0.5\n0 0\n1 0\n0 1\n5 5\n6 6\n", "0\n", ""});
  // The expected answers of solve_class fit the class (2x + y) mod 3, ties going to the smallest
  // class. Here the values are 0, 2, 1 and 3, so class 0 has two cells, classes 1 and 2 have one,
  // and class 1, the cell (-3,7), wins. A remainder left negative would sort cells wrongly.
  v.push_back({"negative_coordinates", p, inst({{-3, 6}, {-2, 6}, {-3, 7}, {-2, 7}}), "1\n-3 7\n", ""});
  v.push_back({"count_line_of_ten", p, inst(triangles(10)), ans(anchors(10)), ""});
  // This row and the next differ in cost and gamma alone and expect the same bytes.
  v.push_back({"cost_gamma_ignored_1", p, inst(kNine, " 0 0.5\n"), "3\n0 0\n1 1\n2 2\n", ""});
  v.push_back({"cost_gamma_ignored_2", p, inst(kNine, " 99 3e-2\n"), "3\n0 0\n1 1\n2 2\n", ""});
  // The text before the junk ends in a line feed, so the last number is complete and what follows
  // is not looked at. Junk touching the last number does give a warning, see glued_last_value.
  v.push_back({"trailing_garbage_ignored", p, inst({{0, 0}, {1, 0}, {0, 1}}) + "junk \x01\xff", "1\n0 0\n", ""});
  // An unreadable gamma ends the reading, though good numbers follow. Three copies of (0,0)
  // contain no triangle, hence the answer 0 with status 0.
  v.push_back({"gamma_not_a_number", p, "3 0 zz 0 0 1 0 0 1\n", "0\n",
               warn(p, "line 1: gamma is not a number; all 3 cells read as 0 0")});
  // The x already read stays: cell 2 becomes (1,0) and cell 3 (0,0), so two different cells remain
  // and no triangle.
  v.push_back({"non_number_mid_cell", p, "3 0 0 0 0 1 x 0 1\n", "0\n",
               warn(p, "line 1: y of cell 2 is not a number; the rest read as 0")});
  v.push_back({"n_not_a_number", p, "abc\n", "0\n",
               warn(p, "line 1: the input does not start with a cell count; answering for no cells")});
  // A count that is a number but cannot be used is an error with status 1 and no output, whereas
  // text that is no number at all gets a warning and the answer 0.
  v.push_back({"negative_n", p, "-3 0 0\n", "", error(p, "the cell count -3 is negative"), 1});
  v.push_back({"huge_n", p, "99999999999 0 0\n", "", error(p, "the cell count is beyond the 32-bit range"), 1});
  v.push_back({"header_only_n3", p, "3 0 0.5\n", "0\n", warn(p, "the input ended after 0 of 3 cells; the rest read as 0 0")});
  v.push_back({"cost_beyond_range", p, "3 99999999999 0.5 0 0 1 0 0 1", "0\n",
               warn(p, "line 1: cost is beyond the 32-bit range; all 3 cells read as 0 0")});
  // The value is clamped to the nearest end of the range, and then reading stops, so y of this
  // cell becomes 0 although a 1 follows.
  v.push_back({"x_beyond_range", p, "3 0 0 0 0 1 0 -3000000000 1", "0\n",
               warn(p, "line 1: x of cell 3 is beyond the 32-bit range and reads as -2147483648; the rest read as 0")});
  v.push_back({"y_beyond_range", p, "3 0 0 0 0 1 0 0 2147483648", "0\n",
               warn(p, "line 1: y of cell 3 is beyond the 32-bit range and reads as 2147483647; the rest read as 0")});
  // The length is passed because construction from the bare literal would stop at the zero byte.
  // The 19 bytes are the 18 written ones and the literal's closing zero. Reading goes on at the
  // very byte that touched the number, so the zero byte causes both warnings.
  v.push_back({"nul_byte", p, std::string("3 0 0 0 0 1 0\0 0 1", 19), "0\n",
               warn(p, "line 1: y of cell 2 is followed directly by byte 0x00") +
                   warn(p, "line 1: x of cell 3 is not a number; the rest read as 0")});
  v.push_back({"non_ascii_bytes", p, "3 0 \xc3\xa9 0 0 1 0 0 1", "0\n", warn(p, "line 1: gamma is not a number; all 3 cells read as 0 0")});
  // The value must be clamped however many digits there are; a reader that kept multiplying would
  // overflow long before the end.
  v.push_back({"long_run_of_digits", p, "3 0 0 0 0 1 0 0 " + std::string(100000, '9'), "0\n",
               warn(p, "line 1: y of cell 3 is beyond the 32-bit range and reads as 2147483647; the rest read as 0")});
  // Gamma may be any length and is read without a warning, and the cells behind it are still
  // found.
  v.push_back({"long_gamma", p, "3 0 0." + std::string(100000, '5') + " 0 0 1 0 0 1", "1\n0 0\n", ""});
  // A number run straight into another byte, and the line of the damage.
  v.push_back({"glued_count", p, "0x3 0 0.5 0 0 1 0 0 1", "0\n",
               warn(p, "line 1: the cell count is followed directly by 'x'")});
  v.push_back({"glued_then_not_a_number", p, "3 0 0.5\n0 0\n1 0x\n0 1\n", "0\n",
               warn(p, "line 3: y of cell 2 is followed directly by 'x'") +
                   warn(p, "line 3: x of cell 3 is not a number; the rest read as 0")});
  // Running into another byte does not end the reading by itself: "0-1" is read as 0 and then -1.
  // Cell 3 is (0,-1), no neighbour of (1,0), so there is no triangle, and one warning.
  v.push_back({"glued_sign_reads_on", p, "3 0 0.5\n0 0\n1 0\n0-1\n", "0\n",
               warn(p, "line 4: x of cell 3 is followed directly by '-'")});
  // All the numbers were read before the damage showed, so the warning comes with the full answer.
  v.push_back({"glued_last_value", p, "3 0 0.5\n0 0\n1 0\n0 1junk\n", "1\n0 0\n",
               warn(p, "line 4: y of cell 3 is followed directly by 'j'")});
  // Cost takes the 0, gamma the ".5", and x of cell 1 the 0 of the second "0.5"; y then meets
  // ".5", which is no whole number. The second run-in number brings no warning of its own.
  v.push_back({"glued_cost", p, "3 0.5 0.5\n0 0\n1 0\n0 1\n", "0\n",
               warn(p, "line 1: cost is followed directly by '.'") +
                   warn(p, "line 1: y of cell 1 is not a number; the rest read as 0")});
  v.push_back({"line_of_damage", p, "3 0 0.5\n0 0\n1 0\n0 q\n", "0\n",
               warn(p, "line 4: y of cell 3 is not a number; the rest read as 0")});
  v.push_back({"crlf_lines", p, "3 0 0.5\r\n0 0\r\n1 0\r\n0 q\r\n", "0\n",
               warn(p, "line 4: y of cell 3 is not a number; the rest read as 0")});
  // 2^31 cells at 12 bytes each come to 24 GiB. The row is left out where the limit reaches that
  // far, because the program would then accept the count and wait for cells.
  if (cell_limit(kClassBytes) < INT32_MAX)  // machines with 24 GiB or more could hold them
    v.push_back({"too_many_for_memory", p, "2147483647 0 0\n", "", error(p, too_many(INT32_MAX)), 1});
  // Cells, directions and classes.
  v.push_back({"three_in_a_row", p, inst({{0, 0}, {1, 0}, {2, 0}}), "0\n", ""});
  v.push_back({"one_triangle", p, inst({{0, 0}, {1, 0}, {0, 1}}), "1\n0 0\n", ""});
  // The classes (2x + y) mod 3 are 0, 2, 1 and 0: class 0 has two cells, so the tie between
  // classes 1 and 2 decides, and class 1 is the cell (0,1).
  v.push_back({"four_cells", p, inst({{0, 0}, {1, 0}, {0, 1}, {1, 1}}), "1\n0 1\n", ""});
  // Class 2 has the two cells (1,0) and (2,1), against three in each of the others, so the
  // smallest class wins here and not the first.
  v.push_back({"eight_cells", p, inst({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}),
               "2\n1 0\n2 1\n", ""});
  v.push_back({"nine_cells", p, inst(kNine), "3\n0 0\n1 1\n2 2\n", ""});
  // The same three cells as in the row above in the opposite order: the answer follows the order
  // of the input.
  v.push_back({"nine_cells_reversed", p, inst(reversed(kNine)), "3\n2 2\n1 1\n0 0\n", ""});
  v.push_back({"hexagon", p, inst(kHex), "1\n0 0\n", ""});
  {
    auto h = kHex;
    // (5,5) is in class 0 like the centre, but lies in no triangle and must not be listed.
    h.push_back({5, 5});
    v.push_back({"hexagon_and_loner", p, inst(h), "1\n0 0\n", ""});
  }
  // The second (0,0) makes class 0 count two, so the answer moves to class 1. Counted by distinct
  // cells, it would stay with (0,0).
  v.push_back({"repeat_counts_per_copy", p, inst({{0, 0}, {1, 0}, {0, 1}, {0, 0}}), "1\n0 1\n", ""});
  // Class 0 has two copies and the other classes three each. The chosen cell is printed once for
  // every copy, and the count line counts those copies.
  v.push_back({"repeat_printed_twice", p,
               inst({{0, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 0}, {0, 1}}), "2\n0 0\n0 0\n", ""});
  // The lattice does not wrap at the ends of the 32-bit range.
  v.push_back({"no_wrap_across_ends", p, inst({{0, 2147483647}, {0, -2147483648}, {1, 2147483647}}), "0\n", ""});
  // Here y - x would pass the top of the 32-bit range for the first cell. A wrapped difference is
  // off by 2^32, which is 1 modulo 3, and would land in the wrong class.
  v.push_back({"no_wrap_in_class", p, inst({{-1, 2147483647}, {0, 2147483646}, {0, 2147483647}}),
               "1\n0 2147483646\n", ""});
  // solve_blocks.
  p = "solve_blocks";
  v.push_back({"empty", p, "0 0 0\n", "0\n", ""});
  v.push_back({"one_triangle", p, inst({{1, 0}, {1, -1}, {0, 0}}), "1\n0 0\n", ""});
  v.push_back({"walk_below_top", p, inst({{-1, 1}, {2, -1}, {1, -1}, {0, 0}, {1, 0}}), "2\n1 -1\n2 -1\n", ""});
  // The eight cells form a closed ring around (0,0) and (1,0), with no triangle among them. Two
  // cells are expected all the same, while the ring of six below gives none: these rows fix the
  // exact list, not the smallest one.
  v.push_back({"ring_of_eight", p, inst({{-1, 0}, {0, -1}, {1, -1}, {2, -1}, {2, 0}, {1, 1}, {0, 1}, {-1, 1}}),
               "2\n1 1\n2 -1\n", ""});
  v.push_back({"ring_of_six", p, inst({{-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}}), "0\n", ""});
  v.push_back({"hexagon", p, inst(kHex), "1\n0 0\n", ""});
  v.push_back({"path", p, inst({{0, 0}, {1, 0}, {2, 0}}), "0\n", ""});
  // (0,0) is given three times and written once, unlike solve_class and solve_sweep, which write
  // it once per copy.
  v.push_back({"repeat_written_once", p, inst({{0, 0}, {1, -1}, {0, 0}, {1, 0}, {0, 0}}), "1\n0 0\n", ""});
  // If y wrapped, 2147483647 + 1 would be -2147483648 and the three cells would form a triangle.
  // The same cells are tried on each solving program.
  v.push_back({"no_wrap_across_ends", p, inst({{0, 2147483647}, {0, -2147483648}, {1, 2147483647}}), "0\n", ""});
  v.push_back({"no_wrap_in_class", p, inst({{-1, 2147483647}, {0, 2147483646}, {0, 2147483647}}),
               "1\n0 2147483646\n", ""});
  v.push_back({"negative_n", p, "-1 0 0", "", error(p, "the cell count -1 is negative"), 1});
  // solve_cover.
  p = "solve_cover";
  v.push_back({"empty", p, "0 0 0\n", "0\n", ""});
  v.push_back({"no_triangle", p, inst({{0, 0}, {1, 0}, {2, 0}}), "0\n", ""});
  v.push_back({"one_triangle", p, inst({{0, 0}, {-1, 0}, {0, -1}}), "1\n0 0\n", ""});
  // The cells of the row above in reverse, with the same answer: here the choice does not follow
  // the input order.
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
  // The same cells as one_triangle under solve_cover, where (0,0) is expected. Lists of equal
  // length can hold different cells, so expected text cannot be copied from one program's rows to
  // another's.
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
  // Removing (1,0) alone would do; the sweep's expected list has two cells. The rows of this
  // program record its own valid but longer lists, and their order, which is not the order of the
  // input.
  v.push_back({"four_cells", p, inst({{0, 0}, {1, 0}, {0, 1}, {1, 1}}), "2\n0 0\n1 1\n", ""});
  v.push_back({"hexagon", p, inst(kHex), "4\n-1 0\n0 -1\n0 1\n1 0\n", ""});
  v.push_back({"nine_cells", p, inst(kNine), "5\n2 2\n1 0\n0 1\n1 2\n2 1\n", ""});
  v.push_back({"repeat_listed_twice", p, inst({{0, 0}, {1, 0}, {0, 1}, {0, 0}}), "2\n0 0\n0 0\n", ""});
  v.push_back({"no_wrap_across_ends", p, inst({{0, 2147483647}, {0, -2147483648}, {1, 2147483647}}), "0\n", ""});
  // The exact searches print the same for every instance.
  static const std::vector<std::string> exact = programs("exact");
  for (const std::string& name : exact) {
    // Case keeps this pointer and not the text, which is why the vector of names is static: a
    // local one would be destroyed on return, before any row runs.
    const char* q = name.c_str();
    v.push_back({"empty", q, "0 0 0\n", "0\n", ""});
    v.push_back({"one_cell", q, inst({{4, 4}}), "0\n", ""});
    v.push_back({"two_cells", q, inst({{0, 0}, {1, 0}}), "0\n", ""});
    v.push_back({"one_triangle", q, inst({{0, 0}, {1, 0}, {0, 1}}), "1\n0 0\n", ""});
    // Either cell of the shared edge, (1,0) or (0,0), clears both triangles. (1,0) comes first in
    // the input, so it is the one expected.
    v.push_back({"shared_edge", q, inst({{0, 1}, {1, -1}, {1, 0}, {0, 0}}), "1\n1 0\n", ""});
    {
      auto h = std::vector<C>(kHex.begin() + 1, kHex.end());
      h.push_back({0, 0});
      v.push_back({"centre_last", q, inst(h), "1\n0 0\n", ""});
    }
    // With bit i for the cell at position i, the lists of two cells that clear all three triangles
    // include positions {1, 2}, mask 6, {0, 3}, mask 9, and {2, 3}, mask 12. The smallest mask is
    // wanted: (-1,-1) and (0,0).
    v.push_back({"smallest_mask", q, inst({{1, 0}, {-1, -1}, {0, 0}, {-1, 0}, {0, 1}, {0, -1}}), "2\n-1 -1\n0 0\n", ""});
    // Listing (0,0) once clears both copies, so one line is enough. solve_class counts the copies
    // and so avoids this cell for the same kind of input.
    v.push_back({"repeat_is_a_position", q, inst({{0, 0}, {0, 0}, {1, 0}, {0, 1}}), "1\n0 0\n", ""});
    v.push_back({"anchor_only", q, inst({{0, 0}, {0, -1}, {1, -1}}), "1\n0 0\n", ""});
    v.push_back({"three_in_a_row", q, inst({{0, 0}, {-1, 0}, {1, 0}}), "0\n", ""});
    v.push_back({"thirty_cells", q, inst(triangles(10)), ans(anchors(10)), ""});
    // 33 cells in all, more than the bits of a 32-bit integer, so the groups or the masks must not
    // depend on the whole instance fitting one.
    v.push_back({"beyond_31_cells", q, inst(triangles(11)), ans(anchors(11)), ""});
    v.push_back({"no_wrap_across_ends", q, inst({{0, 2147483647}, {0, -2147483648}, {1, 2147483647}}), "0\n", ""});
    v.push_back({"negative_n", q, "-2 0 0\n", "", error(q, "the cell count -2 is negative"), 1});
    // The step budget: enough for the nine cells, or too little, when the
    // error says how close the search came.
    v.push_back({"max_steps_enough", q, inst(kNine), "3\n0 0\n1 1\n2 1\n", "", 0, "--max-steps=1000"});
    // Status 1 with nothing on standard output: without --anytime the list of 3 cells is named in
    // the error but not printed. The bound of 2 also appears in the anytime row and in the
    // check_answer row bound_in_steps.
    v.push_back({"max_steps_too_few", q, inst(kNine), "",
                 error(q, "the instance is too hard for an exact search (a group needed more than 20 steps; the "
                          "shortest list found has 3 cells, and no list has fewer than 2)"),
                 1, "--max-steps 20"});
    // With --anytime a group given up on is answered by the shortest list
    // found, with the bound and the gap in a warning.
    v.push_back({"anytime_given_up", q, inst(kNine), "3\n0 0\n1 1\n2 2\n",
                 warn(q, "the list may not be the shortest (a group needed more than 20 steps; the shortest list "
                         "found has 3 cells, and no list has fewer than 2, a gap of 1 cell, 50.0 %)"),
                 0, "--anytime --max-steps 20"});
    // A solved instance must look the same with and without --anytime. The list is the one of
    // smallest mask, positions 0, 4 and 5, not the one printed when the search gives up.
    v.push_back({"anytime_solved", q, inst(kNine), "3\n0 0\n1 1\n2 1\n", "", 0, "--anytime"});
    v.push_back({"max_steps_zero", q, "", "",
                 error(q, "--max-steps must be a whole number from 1 to 4611686018427387904, not '0' (see --help)"), 2,
                 "--max-steps 0"});
  }
  // count_range.
  p = "count_range";
  // The expected counts fit the whole numbers x with max - min < x < the sum of the two smallest
  // values. For 3, 4, 5 that is 2 < x < 7, so 4; for 1, 1, 10 it is 9 < x < 2, so 0. The two big
  // rows give results beyond a signed 32-bit integer, so the arithmetic has to be wider.
  struct Values {
    const char* name;
    const char* in;
    const char* out;
  } values[] = {{"345", "3\n3 4 5\n", "4\n"},  {"534", "3 5 3 4", "4\n"},    {"35", "2 3 5", "5\n"},
                {"11", "2 1 1", "1\n"},        {"777", "3 7 7 7", "13\n"},   {"1_10_10", "3 1 10 10", "1\n"},
                {"1_1_10", "3 1 1 10", "0\n"}, {"07", "2 0 7", "0\n"},       {"neg3_5", "2 -3 5", "0\n"},
                {"neg4_0", "2 -4 0", "0\n"},   {"big_values", "2 2147483647 2147483647", "4294967293\n"},
                {"big_sum", "3 2000000000 2000000000 2000000000", "3999999999\n"}};
  // The array is local, but its fields point to string literals, so the pointers copied into the
  // rows stay good.
  for (const Values& x : values) v.push_back({x.name, p, x.in, x.out, ""});
  // The missing value becomes 0 and takes part as the smallest: 0 + 3 is below the spread of 4, so
  // the count is 0.
  v.push_back({"missing_values", p, "3 3 4", "0\n", warn(p, "the input ended after 2 of 3 values; the rest read as 0")});
  v.push_back({"non_number", p, "3 3 x 4", "0\n", warn(p, "line 1: value 2 is not a number; the rest read as 0")});
  v.push_back({"huge_n_few_values", p, "2000000000 5 6", "0\n",
               warn(p, "the input ended after 2 of 2000000000 values; the rest read as 0")});
  v.push_back({"glued_value", p, "3 3 4x 5", "0\n",
               warn(p, "line 1: value 2 is followed directly by 'x'") +
                   warn(p, "line 1: value 3 is not a number; the rest read as 0")});
  // n is 2, so the -7 is never read. For 5 and 6 the range is 1 < x < 11, which holds 9 numbers.
  v.push_back({"glued_sign_reads_on", p, "2 5 6-7", "9\n", warn(p, "line 1: value 2 is followed directly by '-'")});
  v.push_back({"line_of_damage", p, "3\n3\n4\nq\n", "0\n", warn(p, "line 4: value 3 is not a number; the rest read as 0")});
  v.push_back({"n_one", p, "1 5", "", error(p, "the value count 1 is below 2: the count needs the two smallest values"), 1});
  v.push_back({"n_zero", p, "0", "", error(p, "the value count 0 is below 2: the count needs the two smallest values"), 1});
  v.push_back({"n_negative", p, "-4 1 2", "",
               error(p, "the value count -4 is below 2: the count needs the two smallest values"), 1});
  v.push_back({"n_beyond_range", p, "9999999999 1 2", "", error(p, "the value count is beyond the 32-bit range"), 1});
  // An error here, although the lattice programs answer empty input with 0 and a warning: without
  // two values there is nothing to count.
  v.push_back({"empty", p, "", "", error(p, "the input is empty: it must start with a value count"), 1});
  v.push_back({"value_beyond_range", p, "3 5 99999999999 7", "0\n",
               warn(p, "line 1: value 2 is beyond the 32-bit range and reads as 2147483647; the rest read as 0")});
  // The command line.
  p = "solve_class";
  // From here on, a fault in the use of the command line gives status 2, and a file that cannot be
  // opened or read gives status 1.
  v.push_back({"missing_file", p, "", "", error(p, "cannot open 'no-such-file': No such file or directory"), 1,
               "no-such-file"});
  v.push_back({"two_files", p, "", "", error(p, "unexpected argument 'b': at most 1 file (see --help)"), 2, "a b"});
  v.push_back({"threads_zero", p, "", "",
               error(p, "--threads must be a whole number from 1 to 256, not '0' (see --help)"), 2, "--threads 0"});
  v.push_back({"threads_word", p, "", "",
               error(p, "--threads must be a whole number from 1 to 256, not 'all' (see --help)"), 2, "--threads=all"});
  v.push_back({"threads_missing", p, "", "", error(p, "--threads needs a value N (see --help)"), 2, "--threads"});
  v.push_back({"threads_one", p, inst({{0, 0}, {1, 0}, {0, 1}}), "1\n0 0\n", "", 0, "--threads 1"});
  // "-" is one of the argument texts that Row repeats with --threads 1 in front, so the option and
  // the operand are also tried together.
  v.push_back({"dash_is_standard_input", p, inst({{0, 0}, {1, 0}, {0, 1}}), "1\n0 0\n", "", 0, "-"});
  // Opening a directory for reading succeeds and the failure comes with the first read, so this
  // reaches another error path than missing_file.
  v.push_back({"directory", "count_range", "", "", error("count_range", "cannot read '/': Is a directory"), 1, "/"});
  v.push_back({"directory", "solve_best", "", "", error("solve_best", "cannot read '/': Is a directory"), 1, "/"});
  // The version text stands in three rows, here and under make_instance and check_answer; a new
  // version has to change all of them.
  v.push_back({"version", p, "", "solve_class 1.0.0\n", "", 0, "--version"});
  v.push_back({"help_with_more", p, "", "", error(p, "unexpected argument 'extra' with --help (see --help)"), 2,
               "--help extra"});
  v.push_back({"unknown_option", p, "", "", error(p, "unknown option '--fast' (see --help)"), 2, "--fast"});
  // make_instance: every option is checked and named with its bad value.
  p = "make_instance";
  // The message is kept without its "(see --help)" ending, which the loop below adds. Texts such
  // as nan, inf and 0x1p-1 are ones the standard strtod accepts, so the option needs its own check
  // to refuse them.
  struct Refused {
    const char* name;
    const char* args;
    const char* message;
  } refused[] = {
      {"cells_beyond_int", "blob --cells 3000000000",
       "--cells must be a whole number from 0 to 2147483647, not '3000000000'"},
      {"cells_2_to_31", "blob --cells 2147483648", "--cells must be a whole number from 0 to 2147483647, not '2147483648'"},
      {"cells_negative", "blob --cells -5", "--cells must be a whole number from 0 to 2147483647, not '-5'"},
      {"cells_not_number", "blob --cells 12x", "--cells must be a whole number from 0 to 2147483647, not '12x'"},
      {"cells_missing", "blob", "--cells N is required"},
      {"density_not_number", "blob --cells 9 --density abc", "--density must be a number from 0.000001 to 1, not 'abc'"},
      {"density_negative", "blob --cells 9 --density -1", "--density must be a number from 0.000001 to 1, not '-1'"},
      {"density_zero", "blob --cells 9 --density 0", "--density must be a number from 0.000001 to 1, not '0'"},
      {"density_nan", "blob --cells 9 --density nan", "--density must be a number from 0.000001 to 1, not 'nan'"},
      {"density_inf", "sparse --cells 9 --density inf", "--density must be a number from 0.000001 to 1, not 'inf'"},
      {"density_above_one", "blob --cells 9 --density 2", "--density must be a number from 0.000001 to 1, not '2'"},
      {"density_below_floor", "blob --cells 9 --density 1e-7", "--density must be a number from 0.000001 to 1, not '1e-7'"},
      {"density_hex", "repeats --cells 9 --density 0x1p-1", "--density must be a number from 0.000001 to 1, not '0x1p-1'"},
      {"radius_negative", "rows --cells 9 --radius -3", "--radius must be a whole number from 1 to 2147483647, not '-3'"},
      {"radius_zero", "tree --cells 9 --radius 0", "--radius must be a whole number from 1 to 2147483647, not '0'"},
      {"seed_negative", "blob --cells 9 --seed -1",
       "--seed must be a whole number from 0 to 18446744073709551615, not '-1'"},
      {"order_unknown", "blob --cells 9 --order up", "--order must be raster or random, not 'up'"},
      {"unknown_family", "examples/small.txt", "unknown family 'examples/small.txt'"},
      {"unknown_family_with_cells", "disk --cells 9", "unknown family 'disk'"},
      {"region_unsized", "hexagon --density 0.5", "--cells N or --radius R is required"},
      {"rhombus_radius_zero", "rhombus --radius 0", "--radius must be a whole number from 1 to 2147483647, not '0'"},
      {"snake_unsized", "snake --radius 3", "--cells N is required"},
      {"bands_density_zero", "bands --cells 9 --density 0", "--density must be a number from 0.000001 to 1, not '0'"},
      {"no_family", "--cells 9", "no family given"},
      {"two_families", "blob rows --cells 9", "unexpected argument 'rows': one family only"},
      {"unknown_option", "blob --cells 9 --size 3", "unknown option '--size'"},
  };
  // Every one of these must fail before anything is written: empty output and status 2.
  for (const Refused& x : refused)
    v.push_back({x.name, p, "", "", error(p, std::string(x.message) + " (see --help)"), 2, x.args});
  // Standard output goes to /dev/null, so a program that did accept the count would not pour two
  // billion lines into this process.
  if (cell_limit() < INT32_MAX)  // machines with 32 GiB or more could hold them
    v.push_back({"too_many_for_memory", p, "", "",
                 error(p, "--cells 2147483647 is more than this machine can hold (" + std::to_string(cell_limit()) +
                              " cells)"),
                 1, "far --cells 2147483647", "", "/dev/null"});
  // A hexagon of radius R has 3R(R + 1) + 1 cells. For R = 2147483647 that is
  // 13835058048839712769, above the signed 64-bit range but within the unsigned one, so the size
  // must be computed unsigned.
  v.push_back({"radius_too_many_for_memory", p, "", "",
               error(p, "--radius 2147483647 gives up to 13835058048839712769 cells, more than this machine can hold (" +
                            std::to_string(cell_limit()) + " cells)"),
               1, "hexagon --radius 2147483647"});
  // The radius refused just above is fine once --cells limits the output to two: the smaller of
  // the two sizes is what has to fit.
  v.push_back({"radius_capped_by_cells", p, "", "2 0 0.5\n0 0\n1 0\n", "", 0, "rhombus --radius 2147483647 --cells 2"});
  v.push_back({"rhombus_full", p, "", "4 0 0.5\n0 0\n1 0\n0 1\n1 1\n", "", 0, "rhombus --radius 2"});
  v.push_back({"hexagon_full", p, "", "7 0 0.5\n0 -1\n1 -1\n-1 0\n0 0\n1 0\n-1 1\n0 1\n", "", 0, "hexagon --radius 1"});
  // The first three cells of the full hexagon in the row above, in the same row by row order.
  v.push_back({"hexagon_by_cells", p, "", "3 0 0.5\n0 -1\n1 -1\n-1 0\n", "", 0, "hexagon --cells 3"});
  // Without a radius, 7 cells go into rows of 3, the smallest square side that holds them; the
  // next row shows that a given radius sets the row length.
  v.push_back({"rows_small_is_square", p, "", "7 0 0.5\n0 0\n1 0\n2 0\n0 1\n1 1\n2 1\n0 2\n", "", 0, "rows --cells 7"});
  v.push_back({"rows_radius_kept", p, "", "5 0 0.5\n0 0\n1 0\n2 0\n3 0\n4 0\n", "", 0, "rows --cells 5 --radius 5"});
  // No seed is given, so these coordinates depend on the default seed and on the exact sequence of
  // random draws. Any change to either shows up here and changes the instances other tests
  // generate.
  v.push_back({"density_floor", p, "", "2 0 0.5\n-145 -509\n-652 111\n", "", 0, "blob --cells 2 --density 0.000001"});
  v.push_back({"values_radius_one", p, "", "3\n0 1 0\n", "", 0, "values --cells 3 --radius 1"});
  v.push_back({"version", p, "", "make_instance 1.0.0\n", "", 0, "--version"});
  const std::string full = "No space left on device";
  // /dev/full accepts the open and refuses the writes. The 50000 cells make a long text; the nine
  // values below make a few bytes, where a buffered write may fail no earlier than the final
  // flush.
  v.push_back({"instance_to_full", p, "", "", error(p, "cannot write the instance: " + full), 1, "blob --cells 50000", "",
               "/dev/full"});
  v.push_back({"values_to_full", p, "", "", error(p, "cannot write the values: " + full), 1, "values --cells 9", "",
               "/dev/full"});
  // check_answer: @FILE holds the instance and the answer is on standard
  // input, unless the row says otherwise.
  p = "check_answer";
  const std::string two = "4 0 0\n0 0\n1 0\n0 1\n1 1\n";  // two triangles sharing (1,0), (0,1)
  const std::string short3 = "3 0 0.5\n1 0\n0 1\n";      // the third cell reads as 0 0
  // A valid answer is followed by the lower bound and the gap.
  const char* valid2 = "cells 4, triangles 2, removed 1, triangles left 0: valid\nremoved 1, lower bound 1, gap 0.0 %\n";
  // The input field holds the answer and the file field the instance. The output is two lines, the
  // second present for valid answers unless --no-bound is given.
  v.push_back({"valid", p, "1\n1 0\n", valid2, "", 0, "@FILE", two});
  v.push_back({"no_bound", p, "1\n1 0\n", "cells 4, triangles 2, removed 1, triangles left 0: valid\n", "", 0,
               "--no-bound @FILE", two});
  // The bound the exact programs name with the same budget (above: 2 for
  // the nine cells in 20 steps).
  v.push_back({"bound_in_steps", p, "3\n0 0\n1 1\n2 2\n",
               "cells 9, triangles 8, removed 3, triangles left 0: valid\nremoved 3, lower bound 2, gap 50.0 %\n", "", 0,
               "--max-steps 20 --threads 3 @FILE", inst(kNine)});
  // The warning names the file, as two inputs are in play, and does not affect the verdict: the
  // filled-in third cell (0,0) counts as part of the instance and may be removed.
  v.push_back({"damaged_valid", p, "1\n0 0\n",
               "cells 3, triangles 1, removed 1, triangles left 0: valid\nremoved 1, lower bound 1, gap 0.0 %\n",
               warn(p, "@FILE: the input ended after 2 of 3 cells; the rest read as 0 0"), 0, "@FILE", short3});
  // check_answer uses status 1 for an answer that is not valid and 2 for input it cannot judge, so
  // a caller can tell the two apart.
  v.push_back({"damaged_not_valid", p, "0\n",
               "cells 3, triangles 1, removed 0, triangles left 1: not valid\n  triangle 0 0, 1 0, 0 1 is left\n",
               warn(p, "@FILE: the input ended after 2 of 3 cells; the rest read as 0 0"), 1, "@FILE", short3});
  // With a bound of 0 the gap is a share of nothing; 0.0 % is expected, so the division has to be
  // avoided.
  v.push_back({"damaged_gamma", p, "0\n",
               "cells 3, triangles 0, removed 0, triangles left 0: valid\nremoved 0, lower bound 0, gap 0.0 %\n",
               warn(p, "@FILE: line 1: gamma is not a number; all 3 cells read as 0 0"), 0, "@FILE", "3 0 zz 0 0 1 0 0 1\n"});
  v.push_back({"empty_instance", p, "0\n",
               "cells 0, triangles 0, removed 0, triangles left 0: valid\nremoved 0, lower bound 0, gap 0.0 %\n",
               warn(p, "@FILE: the input is empty; answering for no cells"), 0, "@FILE", ""});
  // Status 2, where the solving programs give 1 for the same count: here 1 is taken by the verdict
  // "not valid".
  v.push_back({"negative_n", p, "0\n", "", error(p, "@FILE: the cell count -3 is negative"), 2, "@FILE", "-3 0 0\n"});
  // The roles are swapped: the instance is on standard input and the file holds the answer.
  v.push_back({"instance_on_stdin", p, two, valid2, "", 0, "- @FILE", "1\n1 0\n"});
  v.push_back({"damaged_on_stdin", p, short3,
               "cells 3, triangles 1, removed 1, triangles left 0: valid\nremoved 1, lower bound 1, gap 0.0 %\n",
               warn(p, "standard input: the input ended after 2 of 3 cells; the rest read as 0 0"), 0, "- @FILE",
               "1\n0 0\n"});
  v.push_back({"answer_dash", p, "1\n1 0\n", valid2, "", 0, "@FILE -", two});
  v.push_back({"both_on_stdin", p, "", "",
               error(p, "only one of INSTANCE and ANSWER can be standard input (see --help)"), 2, "- -"});
  v.push_back({"crlf", p, "1\r\n1 0\r\n", valid2, "", 0, "@FILE", two});
  v.push_back({"plus_signs", p, "+1\n+1 +0\n", valid2, "", 0, "@FILE", two});
  v.push_back({"negative_zero", p, "1\n1 -0\n", valid2, "", 0, "@FILE", two});
  // -1 is a well-formed count, so the report is still made and the mismatch decides it: not valid,
  // status 1, though no triangle is left. No bound is printed for such an answer.
  v.push_back({"count_negative", p, "-1\n1 0\n",
               "cells 4, triangles 2, removed 1, triangles left 0: not valid\n  the count line says -1 but 1 cell follows\n",
               "", 1, "@FILE", two});
  v.push_back({"one_cell_follows", p, "2\n1 0\n",
               "cells 4, triangles 2, removed 1, triangles left 0: not valid\n  the count line says 2 but 1 cell follows\n",
               "", 1, "@FILE", two});
  v.push_back({"two_cells_follow", p, "1\n1 0\n0 1\n",
               "cells 4, triangles 2, removed 2, triangles left 0: not valid\n  the count line says 1 but 2 cells follow\n",
               "", 1, "@FILE", two});
  // Three strays are named and the rest counted, with "1 more cell" here and "2 more cells" in the
  // next row. The figure after "removed" counts all five listed cells, strays included.
  v.push_back({"one_more_stray", p, "5\n1 0\n5 5\n6 6\n7 7\n8 8\n",
               "cells 4, triangles 2, removed 5, triangles left 0: not valid\n  cell 5 5 is not in the instance\n"
               "  cell 6 6 is not in the instance\n  cell 7 7 is not in the instance\n"
               "  and 1 more cell not in the instance\n",
               "", 1, "@FILE", two});
  v.push_back({"two_more_strays", p, "6\n1 0\n5 5\n6 6\n7 7\n8 8\n9 9\n",
               "cells 4, triangles 2, removed 6, triangles left 0: not valid\n  cell 5 5 is not in the instance\n"
               "  cell 6 6 is not in the instance\n  cell 7 7 is not in the instance\n"
               "  and 2 more cells not in the instance\n",
               "", 1, "@FILE", two});
  // Faults of form, unlike the wrong counts above: there is no report at all, one error with the
  // place, and status 2. Single spaces and a final line feed are demanded, although an instance
  // may be spaced freely.
  struct Malformed {
    const char* name;
    const char* answer;
    const char* message;
  } malformed[] = {
      {"answer_empty", "", "the answer is empty"},
      {"no_last_line_feed", "1\n1 0", "the last line has no line feed"},
      {"count_not_number", "one\n", "line 1 is not a count"},
      {"count_two_numbers", "1 0\n", "line 1 is not a count"},
      {"double_space", "1\n1  0\n", "line 2 is not a cell 'x y'"},
      {"lone_carriage_return", "1\n1\r0\n", "line 2 is not a cell 'x y'"},
      {"two_carriage_returns", "1\n1 0\r\r\n", "line 2 is not a cell 'x y'"},
      {"double_sign", "1\n+-1 0\n", "line 2 is not a cell 'x y'"},
      {"blank_line", "1\n\n1 0\n", "line 2 is not a cell 'x y'"},
      {"beyond_range", "1\n2147483648 0\n", "line 2 is beyond the 32-bit range"},
  };
  for (const Malformed& x : malformed)
    v.push_back({x.name, p, x.answer, "", error(p, std::string("standard input: ") + x.message), 2, "@FILE", two});
  v.push_back({"missing_instance", p, "0\n", "",
               error(p, "cannot open '/nonexistent/file': No such file or directory"), 2, "/nonexistent/file"});
  v.push_back({"missing_answer", p, "", "", error(p, "cannot open '/nonexistent/file': No such file or directory"), 2,
               "@FILE /nonexistent/file", two});
  // A directory is tried in both positions, as the instance and the answer are read separately and
  // each needs its own error.
  v.push_back({"answer_is_directory", p, "", "", error(p, "cannot read '/': Is a directory"), 2, "@FILE /", two});
  v.push_back({"instance_is_directory", p, "0\n", "", error(p, "cannot read '/': Is a directory"), 2, "/"});
  v.push_back({"no_operand", p, "", "", error(p, "expected INSTANCE [ANSWER] (see --help)"), 2});
  v.push_back({"three_operands", p, "", "", error(p, "unexpected argument 'c': at most 2 files (see --help)"), 2,
               "a b c"});
  v.push_back({"unknown_option", p, "", "", error(p, "unknown option '-x' (see --help)"), 2, "-x @FILE", two});
  v.push_back({"version", p, "", "check_answer 1.0.0\n", "", 0, "--version"});
  // A verdict that cannot be delivered is never "valid".
  v.push_back({"valid_to_full", p, "1\n1 0\n", "", error(p, "cannot write the report: " + full), 1, "@FILE", two,
               "/dev/full"});
  v.push_back({"not_valid_to_full", p, "0\n", "", error(p, "cannot write the report: " + full), 1, "@FILE", two,
               "/dev/full"});
  return v;
}

// The search starts again from the front after each replacement, until no mark is left. The path
// itself must therefore not contain @FILE, or the loop would not end.
std::string with_file(std::string text, const std::string& path) {
  for (size_t at; (at = text.find("@FILE")) != std::string::npos;) text.replace(at, 5, path);
  return text;
}

// GoogleTest finds this by argument-dependent lookup, so a failing row is shown as "solve_class
// hexagon" and not as a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.program << " " << c.name; }

class EndToEnd : public testing::TestWithParam<Case> {};

// Each row writes its file, runs the program, and compares both streams and the status exactly.
// The path is put into the arguments and into both expected texts, since messages may quote it.
TEST_P(EndToEnd, Row) {
  const Case& c = GetParam();
  std::string path = scratch_dir() + "/file.txt";
  // Written for rows without a file too, as an empty one, so no row can see the text an earlier
  // one left at this path.
  write_file(path, c.file);
  RunResult r = run_program(c.program, c.input, with_file(c.args, path), c.out_to);
  EXPECT_EQ(r.out, with_file(c.out, path));
  EXPECT_EQ(r.err, with_file(c.err, path));
  EXPECT_EQ(r.status, c.status);
  // The same on one thread as on the machine's cores.
  std::vector<std::string> lattice = lattice_programs();
  bool takes_threads = std::find(lattice.begin(), lattice.end(), c.program) != lattice.end();
  // Rows with options of their own are not repeated, since many of them test the option itself.
  // The rows that are repeated hold no @FILE, so their expected text is compared as it stands.
  if (takes_threads && (std::string(c.args).empty() || std::string(c.args) == "-")) {
    RunResult one = run_program(c.program, c.input, std::string("--threads 1 ") + c.args);
    EXPECT_EQ(one.out, c.out);
    EXPECT_EQ(one.err, c.err);
    EXPECT_EQ(one.status, c.status);
  }
}

// The generated name joins program and row. GoogleTest wants such names unique and made of
// letters, digits and underscores, so a duplicate or a hyphen in a row name breaks the whole
// suite.
INSTANTIATE_TEST_SUITE_P(Table, EndToEnd, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) {
                           return std::string(i.param.program) + "_" + i.param.name;
                         });

TEST(EndToEndExtra, HelpGoesToStandardOutput) {
  for (const std::string& p : programs()) {
    // The usage line is tested with rfind from position 0, which is a test for a prefix: the help
    // must open with it.
    RunResult r = run_program(p, "", "--help");
    EXPECT_EQ(r.status, 0) << p;
    EXPECT_EQ(r.out.rfind("usage: " + p + " ", 0), 0u) << p;
    EXPECT_EQ(r.err, "");
  }
}

// The help text is the manual page's one source: its parts come in order,
// each of them on the page under its heading; every lattice program names
// the six neighbour offsets and shows a triangle and three cells that are not.
TEST(EndToEndExtra, HelpMakesEveryPartOfTheManualPage) {
  for (const std::string& p : programs()) {
    std::string help = run_program(p, "", "--help").out;
    // at holds the place of the last part found and each search begins there, which makes this a
    // check of order as well as presence. After a miss it stays put, so the later parts are still
    // looked for.
    size_t at = 0;
    for (const char* part : {"\nOptions:\n", "  --help, --version\n", "\nExit status: ", "\nExamples:\n  "}) {
      size_t next = help.find(part, at);
      EXPECT_NE(next, std::string::npos) << p << " --help has no '" << part << "' after the text before";
      at = next == std::string::npos ? at : next;
    }
    // Every example line starts with a program of the suite.
    std::istringstream examples(help.substr(help.find("\nExamples:\n") + 11));
    // The text begins after the 11 bytes of the heading and runs to the end of the help, so the
    // examples have to be the last part, with nothing after them.
    for (std::string line; std::getline(examples, line);) {
      // The word after the two leading spaces. If the line has no further space, the length
      // becomes huge and substr cuts it at the end of the line.
      std::string first = line.substr(2, line.find(' ', 2) - 2);
      std::vector<std::string> all = programs();
      EXPECT_TRUE(line.rfind("  ", 0) == 0 && std::find(all.begin(), all.end(), first) != all.end())
          << p << ": example '" << line << "'";
    }
    // The pages are read from the man directory beside the programs, so they must have been
    // generated before this test runs.
    std::string page = read_file(std::string(TRI_BIN) + "/../man/" + p + ".1");
    at = 0;
    for (const char* head : {".SH NAME\n" , ".SH SYNOPSIS\n", ".SH DESCRIPTION\n", ".SH OPTIONS\n", ".SH EXIT STATUS\n",
                             ".SH EXAMPLES\n"}) {
      size_t next = page.find(head, at);
      EXPECT_NE(next, std::string::npos) << p << ".1 has no '" << head << "' after the sections before";
      at = next == std::string::npos ? at : next;
    }
    // The --help, --version entry must be the last option, directly before the exit status
    // section, because the page is cut at that point.
    EXPECT_NE(page.find("--help, --version\n.fi\n.SH EXIT STATUS"), std::string::npos) << p;
  }
  for (const std::string& p : lattice_programs()) {
    std::string help = run_program(p, "", "--help").out;
    EXPECT_NE(help.find("(dx, dy) = (-1, 0), (0, -1),\n(1, -1), (1, 0), (0, 1), (-1, 1)"), std::string::npos) << p;
    EXPECT_NE(help.find("  0 0, 1 0, 0 1 is a triangle"), std::string::npos) << p;
    EXPECT_NE(help.find("  0 0, 1 0, 1 1 is not"), std::string::npos) << p;
  }
}

TEST(EndToEndExtra, FailedWriteIsAnError) {
  for (const std::string& p : lattice_programs()) {
    // The exit status of a pipe is that of its last command, here the program. The tiny answer has
    // to be reported as lost even if it reaches the device no earlier than the final flush.
    std::string cmd = "echo '3 0 0 0 0 1 0 0 1' | " + bin_path(p) + " > /dev/full 2> " + scratch_dir() + "/full.err";
    int rc = std::system(cmd.c_str());
    EXPECT_NE(rc, 0);
    EXPECT_EQ(read_file(scratch_dir() + "/full.err"),
              p + ": error: cannot write the answer: No space left on device\n");
  }
}

TEST(EndToEndExtra, FailedHelpWriteIsAnError) {
  for (const char* kind : {"lattice", "exact", "count", "tool"}) {
    for (const std::string& p : programs(kind)) {
      for (const char* option : {"--help", "--version"}) {
        std::string err = scratch_dir() + "/help.err";
        std::string cmd = bin_path(p) + " " + option + " > /dev/full 2> " + err;
        int rc = std::system(cmd.c_str());
        // system() returns a wait status, not an exit code, so it is taken apart first; comparing
        // it with 1 directly would not match a normal exit with status 1.
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << p << " " << option;
        EXPECT_EQ(read_file(err), p + ": error: cannot write to standard output: No space left on device\n");
      }
    }
  }
}

// Text with every run of digits as '#': the shape of a line with times.
std::string shape(const std::string& s) {
  // A digit writes '#' if the byte before it is no digit, so "0.12 s" and "10.3 s" both become
  // "#.# s". The cast is needed because isdigit is undefined for negative char values.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) out += s[i];
    else if (i == 0 || !std::isdigit(static_cast<unsigned char>(s[i - 1]))) out += '#';
  return out;
}

TEST(EndToEndExtra, StatsLine) {
  std::string small = read_file(std::string(TRI_SRC) + "/examples/small.txt");
  struct {
    const char* program;
    const char* figures;  // between the counts and the times
  } rows[] = {{"solve_best", ""}, {"solve_class", ""}, {"solve_subsets", ", groups #, largest group # cells, steps #, lower bound #"}};
  for (const auto& row : rows) {
    // Two runs on the same input, so the answer with --stats can be compared with the plain one.
    RunResult plain = run_program(row.program, small), r = run_program(row.program, small, "--stats");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, plain.out);  // the answer does not change
    std::string counts = std::string(row.program) + ": cells 7, distinct 7, triangles 5, removed 2";
    // Fatal on purpose: the next check takes the text behind these counts, and substr throws if
    // the text is shorter than that.
    ASSERT_EQ(r.err.substr(0, counts.size()), counts);
    EXPECT_EQ(shape(r.err.substr(counts.size())), std::string(row.figures) + ", #.# s, peak #.# MB\n") << r.err;
  }
  // Repeated cells: the distinct count drops, the cell count does not.
  RunResult r = run_program("solve_class", "4 0 0 0 0 1 0 0 1 0 0", "--stats");
  // The fourth cell repeats (0,0). The class answer is then a cell given once, so one cell is
  // removed.
  EXPECT_EQ(r.err.rfind("solve_class: cells 4, distinct 3, triangles 1, removed 1, ", 0), 0u) << r.err;
}

// The figure after "what " in text, or -1.
int64_t figure(const std::string& text, const std::string& what) {
  // Takes the first match and reads digits up to the next other byte: "lower bound 2, gap" gives
  // 2. Since a missing phrase gives -1, two missing phrases would compare as equal.
  size_t at = text.find(what + " ");
  return at == std::string::npos ? -1 : std::stoll(text.substr(at + what.size() + 1));
}

// Given up on with --anytime, an instance is answered by a valid list, the
// same bytes for every thread count; the lower bound of the warning is
// the one --stats prints, the error without --anytime names and
// check_answer finds with the same budget; solved, all of them name the
// answer's length.
TEST(EndToEndExtra, AnytimeAnswersWithTheBoundEveryoneNames) {
  // Three rows run out of steps and the last has a budget large enough to finish. Budgets and
  // expected outcomes belong together: a search that spends its steps differently may need new
  // numbers here.
  struct Row {
    const char* family;
    const char* budget;
    bool gives_up;
    bool fewest;  // given up on with the fewest cells proven
  } rows[] = {{"tree --cells 3000 --seed 2", "100000", true, false},
              {"blob --cells 4000 --seed 3", "2000", true, true},
              {"rows --cells 20000 --seed 1", "300000", true, true},
              {"tree --cells 2000 --seed 1", "1000000000", false, false}};
  std::string path = scratch_dir() + "/anytime.txt";
  for (const Row& row : rows) {
    RunResult g = run_program("make_instance", "", row.family);
    ASSERT_EQ(g.status, 0);
    write_file(path, g.out);
    std::string steps = std::string("--max-steps ") + row.budget + " ";
    // The run on one thread is the reference; all later runs, and check_answer, are measured
    // against its list and its warning.
    RunResult one = run_program("solve_subsets", "", steps + "--anytime --threads 1 " + path);
    ASSERT_EQ(one.status, 0) << row.family << one.err;
    const char* warning = row.fewest ? "solve_subsets: warning: the list has the fewest cells but may not be the one"
                                     : "solve_subsets: warning: the list may not be the shortest";
    // For the solved row the text must not start with a warning. For the others the wording has to
    // fit too: one says the count is proven and the choice of cells is not, the other leaves both
    // open.
    EXPECT_EQ(one.err.find(warning) == 0, row.gives_up) << row.family << one.err;
    for (const char* threads : {"2", "8"}) {
      RunResult r = run_program("solve_subsets", "", steps + "--anytime --threads " + threads + " " + path);
      // Compared inside EXPECT_TRUE, so a failure does not print two lists of thousands of cells.
      EXPECT_TRUE(r.out == one.out) << row.family << " " << threads;
      EXPECT_EQ(r.err, one.err) << row.family << " " << threads;
      EXPECT_EQ(r.status, 0);
    }
    int64_t lower = figure(one.err, "no list has fewer than");
    // A second program run on the same file, so its list must match the reference byte for byte as
    // well.
    RunResult stats = run_program("solve_subsets_v2", "", steps + "--anytime --stats " + path);
    EXPECT_TRUE(stats.out == one.out) << row.family;
    // A solved run has no warning, so the figure above is -1; the bound is then the length of the
    // answer itself, which --stats gives after "removed".
    if (!row.gives_up) lower = figure(stats.err, "removed");
    if (row.fewest) {
      // The list starts with its count line, so this compares the number of cells listed with the
      // proven bound.
      EXPECT_EQ(std::stoll(one.out), lower) << row.family;
    }
    EXPECT_EQ(figure(stats.err, "lower bound"), lower) << row.family << stats.err;
    RunResult plain = run_program("solve_subsets", "", steps + path);
    // Without --anytime the same budget must give up on the same rows, now as an error with empty
    // output.
    EXPECT_EQ(plain.status, row.gives_up ? 1 : 0) << row.family;
    if (row.gives_up) {
      EXPECT_EQ(plain.out, "");
      EXPECT_EQ(plain.err.find("solve_subsets: error: the instance is too hard"), 0u) << plain.err;
      EXPECT_EQ(figure(plain.err, "no list has fewer than"), lower) << row.family << plain.err;
    }
    // The list goes in on standard input and the instance is the file. With the same budget the
    // checker has to reach the same bound by its own search.
    RunResult c = run_program("check_answer", one.out, steps + path);
    EXPECT_EQ(c.status, 0) << row.family << c.out;
    EXPECT_NE(c.out.find("triangles left 0: valid\n"), std::string::npos) << c.out;
    EXPECT_EQ(figure(c.out, "lower bound"), lower) << row.family << c.out;
  }
}

// A file named on the command line, "-" and standard input read alike,
// warnings included.
TEST(EndToEndExtra, FileOperandReadsAsStandardInput) {
  std::vector<std::string> names = lattice_programs();
  names.push_back("read_only");
  names.push_back("count_range");
  for (const std::string& p : names) {
    // Both texts end in a number run into 'x', so every program has a warning to give, and the
    // three ways of reading can be compared on standard error as well.
    std::string text = p == "count_range" ? "4\n3 4\n5 6x\n" : "4 0 0.5\n0 0\n1 0\n0 1\n2 2x\n";
    std::string path = scratch_dir() + "/operand.txt";
    write_file(path, text);
    RunResult in = run_program(p, text), file = run_program(p, "", path), dash = run_program(p, text, "-");
    // Without this the comparisons below could pass on three empty texts.
    EXPECT_NE(in.err, "") << p;
    for (const RunResult* r : {&file, &dash}) {
      EXPECT_EQ(r->out, in.out) << p;
      EXPECT_EQ(r->err, in.err) << p;
      EXPECT_EQ(r->status, in.status) << p;
    }
    RunResult missing = run_program(p, "", scratch_dir() + "/none.txt");
    EXPECT_EQ(missing.status, 1) << p;
    EXPECT_EQ(missing.err, p + ": error: cannot open '" + scratch_dir() + "/none.txt': No such file or directory\n");
    RunResult two = run_program(p, "", path + " " + path);
    EXPECT_EQ(two.status, 2) << p;
    EXPECT_EQ(two.out, "") << p;
  }
}

TEST(EndToEndExtra, DirectoryOnStandardInput) {
  for (const char* p : {"count_range", "solve_class"}) {
    std::string err = scratch_dir() + "/dir.err";
    // The shell opens the directory and the program finds out at its first read. No path is known
    // then, so the message says "the input".
    int rc = std::system((bin_path(p) + " < / > /dev/null 2> " + err).c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << p;
    EXPECT_EQ(read_file(err), std::string(p) + ": error: cannot read the input: Is a directory\n");
  }
}

// Files of several megabytes are read in pieces on several threads: the
// same bytes on every stream whatever the thread count, clean or damaged
// anywhere, from a file operand and from a file on standard input.
TEST(EndToEndExtra, ThreadsGiveTheSameBytes) {
  std::vector<std::string> texts;
  for (const char* family : {"blob", "far", "repeats"}) {
    RunResult g = run_program("make_instance", "", std::string(family) + " --cells 300000 --seed 3");
    ASSERT_EQ(g.status, 0);
    texts.push_back(g.out);
  }
  // A copy and not a reference: the vector grows below and may move its elements while the text is
  // still being cut up.
  std::string t = texts[0];
  // The first three texts are clean and the four added from here on are damaged at different
  // depths, so the damage falls into different pieces of the file. The checks below rely on this
  // split at index 3.
  texts.push_back(t.substr(0, t.size() / 3) + "x" + t.substr(t.size() / 3));         // not a number
  texts.push_back(t.substr(0, t.size() / 2) + "-" + t.substr(t.size() / 2));         // run into a sign
  texts.push_back(t.substr(0, t.size() * 4 / 5) + "\n9999999999" + t.substr(t.size() * 4 / 5));  // beyond range
  texts.push_back(t.substr(0, t.size() - 1000));                                       // cut short
  std::vector<std::string> names = programs("lattice");
  names.push_back("read_only");
  std::string path = scratch_dir() + "/big.txt";
  for (size_t i = 0; i < texts.size(); ++i) {
    write_file(path, texts[i]);
    for (const std::string& p : names) {
      // The clean texts go through every lattice program; the damaged ones through the reader
      // alone and one solver.
      if (i >= 3 && p != "read_only" && p != "solve_class") continue;  // the reading is what differs
      RunResult one = run_program(p, "", "--threads 1 " + path);
      EXPECT_EQ(one.status, 0) << p << " " << i;
      // Clean texts must be silent and damaged ones must warn, which proves that the damage was
      // noticed and that the comparison of warnings has content. Damage leaves the status at 0.
      EXPECT_EQ(one.err.empty(), i < 3) << p << " " << i << " " << one.err;
      // The trailing space is a signal as well as a separator: with it the path is appended as an
      // operand, and "--threads 5", without it, gets the text on standard input.
      for (const char* args : {"--threads 2 ", "--threads 8 ", "--threads 5"}) {
        bool operand = args[std::strlen(args) - 1] == ' ';
        RunResult r = operand ? run_program(p, "", args + path) : run_program(p, texts[i], args);
        EXPECT_TRUE(r.out == one.out) << p << " " << i << " " << args;
        EXPECT_EQ(r.err, one.err) << p << " " << i << " " << args;
        EXPECT_EQ(r.status, one.status) << p << " " << i << " " << args;
      }
    }
  }
}

}  // namespace
