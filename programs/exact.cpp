// The two exact programs: the search with its step budget, its statistics,
// the shortest list found where asked for when the search gives up, and
// the check of the list with the program's triangle test.
#include "programs/exact.h"

#include <cstdio>
#include <string>

#include "lattice/cellset.h"

namespace tri {

namespace {

// 0 where the command line names no budget: then it grows with each group.
uint64_t step_limit(const Args& args) { return number_option(args, "--max-steps", 0, 1, uint64_t(1) << 62); }

// Runs the search and decides whether its list may be printed. A solved search gives its list
// silently; an unsolved one ends the run, unless --anytime was given, in which case the list comes
// with a warning. r.positions are indexes into xy, so xy must keep its order until the output is
// copied at the end.
std::vector<Cell> solve(std::vector<Cell>& xy, Run& run, TriangleTest test) {
  bool anytime = given(run.args, "--anytime");
  // A limit of 0 stands for no --max-steps; it cannot be typed, since number_option accepts only 1
  // and up.
  ExactOptions options = budget_options(step_limit(run.args));
  options.threads = run.threads;
  options.anytime = anytime;
  ExactResult r = exact_cover(xy, options);
  run.stats = ", groups " + std::to_string(r.groups) + ", largest group " + std::to_string(r.largest) + " cells, steps " +
              std::to_string(r.steps) + ", lower bound " + std::to_string(r.lower);
  std::string gave_up = "a group needed more than " + std::to_string(r.budget) + " steps; the shortest list found has " +
                        std::to_string(r.found) + " cells, and no list has fewer than " + std::to_string(r.lower);
  if (!r.solved && !anytime) fail("the instance is too hard for an exact search (" + gave_up + ")");
  // Checks the list from the input alone: builds the set anew, erases the listed cells and looks
  // for a triangle in what is left. This covers lists from an unfinished search too, and a failure
  // ends the run before any answer is written.
  CellSet left = make_set(xy);
  for (int32_t k : r.positions) erase(left, xy[size_t(k)]);
  if (has_triangle(left, test)) fail("internal fault: the list found leaves a triangle");
  // With 12 cells found and a lower bound of 12 no shorter list exists, although the search did
  // not finish.
  if (!r.solved && r.found == r.lower) {
    // The count is proven; only which list of that count is left open.
    warn("the list has the fewest cells but may not be the one whose positions are smallest (" + gave_up + ")");
  } else if (!r.solved) {
    char gap[32];
    // The gap is relative to the lower bound: 23 found against 20 gives 3 cells and 15.0 %. A
    // bound of 0 prints 0.0 % and avoids the division.
    std::snprintf(gap, sizeof gap, "%.1f %%", r.lower > 0 ? 100.0 * double(r.found - r.lower) / double(r.lower) : 0.0);
    int64_t d = r.found - r.lower;
    warn("the list may not be the shortest (" + gave_up + ", a gap of " + std::to_string(d) +
         (d == 1 ? " cell, " : " cells, ") + gap + ")");
  }
  std::vector<Cell> out;
  out.reserve(r.positions.size());
  for (int32_t k : r.positions) out.push_back(xy[size_t(k)]);
  return out;
}

}  // namespace

// Describes a program whose searches are alike for both tests; test only chooses the check made on
// the finished list and the word for it in the summary.
Program exact_program(const char* name, TriangleTest test) {
  bool six = test == TriangleTest::kSixDirections;
  // Program keeps a bare pointer to this text, so it is static to outlive the call. Later calls
  // share it, which works because nothing in it depends on name or test.
  static const std::string help =
      "  --max-steps N\n"
      "              the most search steps for each group of triangles that hang\n"
      "              together (default " + std::to_string(kTuning.steps_per_cell) + " a cell of the group, at least\n"
      "              " + std::to_string(kTuning.max_steps) + ", at most " + std::to_string(kTuning.steps_most) + "; a step is a node or a cell\n"
      "              passed over, the relaxation's work counted alike: about 100\n"
      "              million a second on one thread on make_instance tree --cells\n"
      "              30000 --seed 1); then give up\n"
      "  --anytime   where a group is given up on, print the shortest list found\n"
      "              and a warning with the proven lower bound and the gap\n";
  // solve stays null here and is set below, once the test is known.
  Program p{name, "", 224, nullptr, true, {{"--max-steps", "N"}, {"--anytime", nullptr}}, help.c_str()};
  // Called for its range check alone, with the value dropped, so a bad --max-steps is reported
  // before the input is read. solve parses it again.
  p.check_args = [](const Args& a) { step_limit(a); };
  p.summary = std::string(
                  "Prints a smallest removal list; among those of that size, the one whose\n"
                  "positions, compared from the highest down, are smallest (for up to 31 cells\n"
                  "the smallest bit mask). Exact; gives up with an error when too hard, or with\n"
                  "--anytime prints the shortest list found with a warning. The answer is\n"
                  "checked with the ") +
              (six ? "six-direction" : "anchored") + " triangle test.\n";
  // Strategy is a plain function pointer, which a lambda with captures cannot become, so each test
  // gets a lambda that names its constant.
  if (six) p.solve = [](std::vector<Cell>& xy, Run& run) { return solve(xy, run, TriangleTest::kSixDirections); };
  else p.solve = [](std::vector<Cell>& xy, Run& run) { return solve(xy, run, TriangleTest::kAnchoredPairs); };
  return p;
}

}  // namespace tri
