// solve_class: deletes, among the cells that lie in some triangle, the colour
// class with the fewest cells (every triangle holds one cell of each class).
// One pass to count, one to print; O(n).
#include <vector>

#include "lattice/io.h"
#include "programs/strategies.h"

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
  read_instance(n, cost, gamma, xy, 16);

  write_answer(class_list(xy));
  return 0;
}
