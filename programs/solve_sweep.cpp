// solve_sweep: one pass in a fixed shuffled order, deleting every cell that
// still anchors a surviving triangle.
#include "programs/driver.h"
#include "sweep/sweep.h"

namespace tri {
Program solve_sweep() {
  return {"solve_sweep",
          "Prints a removal list: one pass over the cells in a fixed shuffled order,\n"
          "deleting each cell that is still the anchor of a surviving triangle, in\n"
          "the order of deletion (a repeated cell can be listed twice).\n",
          12, [](std::vector<Cell>& xy, Run& run) { return sweep_list(xy, run.progress, run.threads); }};
}
}  // namespace tri

TRI_MAIN(solve_sweep)
