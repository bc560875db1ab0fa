// solve_sweep: visits the cells once in a fixed pseudo-random order and
// deletes every cell that still anchors a surviving triangle. O(n).
#include <vector>

#include "lattice/io.h"
#include "programs/strategies.h"

static const char kHelp[] =
    "usage: solve_sweep < instance\n"
    "Prints a removal list: one pass over the cells in a fixed shuffled order,\n"
    "deleting each cell that is still the anchor of a surviving triangle, in\n"
    "the order of deletion (a repeated cell can be listed twice).\n"
    "Input: n cost gamma, then n cells 'x y'. Output: the count, then 'x y' lines.\n"
    "Exit status: 0 answer written, 1 bad input or failed write, 2 bad arguments.\n";

int main(int argc, char** argv) {
  start(argc, argv, "solve_sweep", kHelp);
  int32_t n = 0, cost = 0;
  double gamma = 0;
  std::vector<Cell> xy;
  read_instance(n, cost, gamma, xy, 24);

  write_answer(sweep_list(xy));
  return 0;
}
