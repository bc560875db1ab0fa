// solve_blocks: the smallest colour class of every block between bridges.
#include "blocks/colors.h"
#include "programs/driver.h"

namespace tri {
Program solve_blocks() {
  return {"solve_blocks",
          "Prints a removal list: the smallest colour class of every block between\n"
          "bridges of the neighbour graph, ascending (x, then y), each cell once.\n",
          64, [](std::vector<Cell>& xy, Run& run) { return colors(xy, run.threads); }};
}
}  // namespace tri

TRI_MAIN(solve_blocks)
