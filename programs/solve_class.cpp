// solve_class: deletes, among the cells that lie in some triangle, the colour
// class with the fewest cells (every triangle holds one cell of each class).
// One pass to count, one to print; O(n).
#include <array>
#include <vector>

#include "lattice/cellset.h"
#include "lattice/io.h"

static const char kHelp[] =
    "usage: solve_class < instance\n"
    "Prints a removal list: the smallest colour class among the cells that lie\n"
    "in a triangle, in input order (a repeated cell counts and prints per copy).\n"
    "Input: n cost gamma, then n cells 'x y'. Output: the count, then 'x y' lines.\n"
    "Exit status: 0 answer written, 1 bad input or failed write, 2 bad arguments.\n";

int main(int argc, char** argv) {
  start(argc, argv, "solve_class", kHelp);
  int32_t n = 0, cost = 0;
  double gamma = 0;
  std::vector<Cell> xy;
  read_instance(n, cost, gamma, xy);

  CellSet set = make_set(xy);
  std::array<int32_t, 3> count{0, 0, 0};
  for (Cell p : xy)
    if (in_triangle(around_mask(set, p))) ++count[size_t(color_class(p))];
  // Fewest cells first, the lower class on a tie.
  int chosen = 0;
  for (int c = 1; c < 3; ++c)
    if (count[size_t(c)] < count[size_t(chosen)]) chosen = c;

  Writer w;
  put_count(w, uint64_t(count[size_t(chosen)]));
  for (Cell p : xy)
    if (color_class(p) == chosen && in_triangle(around_mask(set, p))) put_cell(w, p);
  finish(w);
  return 0;
}
