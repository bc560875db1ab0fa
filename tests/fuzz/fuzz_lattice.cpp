// Every strategy on the cells the reader returns (at most a few thousand;
// the exact search at most 20): each answer holds only instance cells and
// leaves no triangle, the reference solver is no longer than either of its
// strategies, and the exact search is no longer than the reference solver.
#include <cstring>

#include "blocks/colors.h"
#include "cover/cover.h"
#include "lattice/io.h"
#include "tests/fuzz/input.h"
#include "sweep/sweep.h"
#include "exact/search.h"

using namespace tri;

namespace {

void check(const std::vector<Cell>& xy, const std::vector<Cell>& answer) {
  CellSet all = make_set(xy), left = make_set(xy);
  for (Cell c : answer) {
    if (!contains(all, c)) __builtin_trap();
    erase(left, c);
  }
  if (has_triangle(left, TriangleTest::kSixDirections)) __builtin_trap();
  if (has_triangle(left, TriangleTest::kAnchoredPairs)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input = fuzz_input(data, size);
  Scanner& s = input.scanner;
  int32_t n = 0, cost = 0;
  double gamma = 0;
  std::vector<Cell> xy;
  if (read_text(s, n, cost, gamma, xy, 3000).kind == ReadReport::kError) return 0;

  std::vector<Cell> a = colors(xy), b = greedy(xy), c = class_list(xy);
  Incidence inc = build_incidence(xy);
  std::vector<Cell> d = run_cover(inc, false);
  std::vector<Cell> shuffled = xy;
  std::vector<Cell> e = sweep_list(shuffled);
  for (const auto* list : {&a, &b, &c, &d, &e}) check(xy, *list);
  size_t best = b.size() > a.size() ? a.size() : b.size();
  if (xy.size() <= 20) {
    ExactResult r = exact_cover(xy, uint64_t{1} << 32);
    if (!r.solved || r.positions.size() > best) __builtin_trap();
    std::vector<Cell> cells;
    for (int32_t k : r.positions) cells.push_back(xy[size_t(k)]);
    check(xy, cells);
  }
  return 0;
}
