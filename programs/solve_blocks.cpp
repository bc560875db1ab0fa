// solve_blocks: splits the graph of neighbouring cells at its bridges and
// deletes from every block its smallest colour class. O(n).
#include <vector>

#include "blocks/colors.h"
#include "lattice/io.h"

static const char kHelp[] =
    "usage: solve_blocks < instance\n"
    "Prints a removal list: the smallest colour class of every block between\n"
    "bridges of the neighbour graph, ascending (x, then y), each cell once.\n"
    "Input: n cost gamma, then n cells 'x y'. Output: the count, then 'x y' lines.\n"
    "Exit status: 0 answer written, 1 bad input or failed write, 2 bad arguments.\n";

std::vector<Cell> xy;

int main(int argc, char** argv) {
  start(argc, argv, "solve_blocks", kHelp);
  int32_t n = 0, cost = 0;
  double gamma = 0;
  read_instance(n, cost, gamma, xy, 64);
  write_answer(colors(xy));
  return 0;
}
