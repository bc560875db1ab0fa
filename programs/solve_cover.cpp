// solve_cover: deletes, one at a time, the cell that lies in the most live
// triangles (the lowest id on a tie). O(n log n).
#include <vector>

#include "cover/cover.h"
#include "lattice/io.h"

static const char kHelp[] =
    "usage: solve_cover < instance\n"
    "Prints a removal list: repeatedly the cell in the most surviving triangles,\n"
    "ties to the cell numbered first, in the order of removal.\n"
    "Input: n cost gamma, then n cells 'x y'. Output: the count, then 'x y' lines.\n"
    "Exit status: 0 answer written, 1 bad input or failed write, 2 bad arguments.\n";

int main(int argc, char** argv) {
  start(argc, argv, "solve_cover", kHelp);
  int32_t n = 0, cost = 0;
  double gamma = 0;
  std::vector<Cell> cells;
  read_instance(n, cost, gamma, cells, 64);
  Incidence inc = build_incidence(cells);
  std::vector<Cell>().swap(cells);
  write_answer(run_cover(inc, false));
  return 0;
}
