// solve_sweep: visits the cells once in a fixed pseudo-random order and
// deletes every cell that still anchors a surviving triangle. O(n).
#include <vector>

#include "lattice/cellset.h"
#include "lattice/io.h"
#include "programs/shuffle.h"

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
  read_instance(n, cost, gamma, xy);

  CellSet set = make_set(xy);
  std::mt19937 gen(kSweepSeed);
  shuffle_cells(xy, gen);
  // The deleted cells are marked in place: the deletion order is the
  // shuffled order.
  std::vector<bool> deleted(xy.size());
  uint64_t count = 0;
  for (size_t k = 0; k < xy.size(); ++k) {
    unsigned m = around_mask(set, xy[k]);
    if ((m & 3) == 3 || (m & 24) == 24) {
      deleted[k] = true;
      ++count;
      erase(set, xy[k]);
    }
  }
  Writer w;
  put_count(w, count);
  for (size_t k = 0; k < xy.size(); ++k)
    if (deleted[k]) put_cell(w, xy[k]);
  finish(w);
  return 0;
}
