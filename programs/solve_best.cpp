// solve_best: the reference solver. Runs the block strategy and the cover
// strategy with the class rule and prints the shorter list, the cover list
// on a tie. O(n log n).
#include <vector>

#include "blocks/colors.h"
#include "cover/cover.h"
#include "lattice/io.h"

static const char kHelp[] =
    "usage: solve_best < instance\n"
    "Prints the shorter of two removal lists: the smallest colour class of every\n"
    "block between bridges (ascending), and the greedy cover by colour class (in\n"
    "removal order); the cover list on a tie.\n"
    "Input: n cost gamma, then n cells 'x y'. Output: the count, then 'x y' lines.\n"
    "Exit status: 0 answer written, 1 bad input or failed write, 2 bad arguments.\n";

int32_t n = 0, cost = 0;
double gamma = 0;
std::vector<Cell> xy;

int main(int argc, char** argv) {
  start(argc, argv, "solve_best", kHelp);
  read_instance(n, cost, gamma, xy, 64);
  std::vector<Cell> a = colors(xy);
  std::vector<Cell> b = greedy(xy);
  write_answer(b.size() > a.size() ? a : b);
  return 0;
}
