#include "programs/exact.h"

#include <string>

#include "lattice/cellset.h"

namespace tri {

namespace {

constexpr uint64_t kStepLimit = 1'000'000'000;

std::vector<Cell> solve(std::vector<Cell>& xy, Run& run, TriangleTest test) {
  ExactResult r = exact_cover(xy, kStepLimit);
  run.stats = ", steps " + std::to_string(r.steps);
  if (!r.solved)
    fail("the instance is too hard for an exact search (gave up after " + std::to_string(r.steps) + " steps)");
  CellSet left = make_set(xy);
  for (int32_t k : r.positions) erase(left, xy[size_t(k)]);
  if (has_triangle(left, test)) fail("internal fault: the list found leaves a triangle");
  std::vector<Cell> out;
  out.reserve(r.positions.size());
  for (int32_t k : r.positions) out.push_back(xy[size_t(k)]);
  return out;
}

}  // namespace

Program exact_program(const char* name, TriangleTest test) {
  bool six = test == TriangleTest::kSixDirections;
  Program p{name, "", 64, nullptr, true};
  p.summary = std::string(
                  "Prints a smallest removal list; among those of that size, the one whose\n"
                  "positions, compared from the highest down, are smallest (for up to 31 cells\n"
                  "the smallest bit mask). Exact; gives up with an error when too hard. The\n"
                  "answer is checked with the ") +
              (six ? "six-direction" : "anchored") + " triangle test.\n";
  if (six) p.solve = [](std::vector<Cell>& xy, Run& run) { return solve(xy, run, TriangleTest::kSixDirections); };
  else p.solve = [](std::vector<Cell>& xy, Run& run) { return solve(xy, run, TriangleTest::kAnchoredPairs); };
  return p;
}

}  // namespace tri
