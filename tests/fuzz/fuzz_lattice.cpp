// Every lattice program's strategy on the cells the reader returns (at most
// a few thousand; the exact programs at most 20): each answer holds only
// instance cells and leaves no triangle, the reference solver is no longer
// than either of its strategies, and the exact programs agree and are no
// longer than the reference solver.
#include <cstring>

#include "blocks/colors.h"
#include "cover/cover.h"
#include "exact/search.h"
#include "lattice/io.h"
#include "lattice/walk.h"
#include "programs/list.h"
#include "tests/fuzz/input.h"

using namespace tri;

namespace {

void check(const std::vector<Cell>& xy, const std::vector<Cell>& answer) {
  CellSet all = make_set(xy), left = make_set(xy);
  for (Cell c : answer) {
    if (!contains(all, c)) __builtin_trap();
    erase(left, c);
  }
  if (has_triangle(left, TriangleTest::kSixDirections)) __builtin_trap();
  if (has_triangle(left)) __builtin_trap();
}

std::vector<Cell> answer(const Program& p, const std::vector<Cell>& xy) {
  std::vector<Cell> copy = xy;
  Run run;
  return p.solve(copy, run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input = fuzz_input(data, size);
  Scanner& s = input.scanner;
  Instance in = read_text(s, 3000);
  if (in.report.kind == ReadReport::kError) return 0;
  const std::vector<Cell>& xy = in.cells;

  size_t best = 0;
  for (const Program& p : heuristic_programs()) {
    std::vector<Cell> a = answer(p, xy);
    check(xy, a);
    if (std::strcmp(p.name, "solve_best") == 0) best = a.size();
  }
  if (best > colors(xy).size() || best > greedy(xy).size()) __builtin_trap();
  if (xy.size() <= 20) {
    std::vector<std::vector<Cell>> lists;
    for (const Program& p : exact_programs()) lists.push_back(answer(p, xy));
    for (const auto& a : lists) {
      check(xy, a);
      if (a.size() > best || a != lists[0]) __builtin_trap();
    }
  }
  return 0;
}
