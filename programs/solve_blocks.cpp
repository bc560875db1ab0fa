// solve_blocks: the smallest colour class of every block between bridges.
#include "blocks/colors.h"
#include "lattice/parts.h"
#include "programs/driver.h"

namespace tri {
Program solve_blocks() {
  return {"solve_blocks",
          "Prints a removal list: the smallest colour class of every block between\n"
          "bridges of the neighbour graph, ascending (x, then y), each cell once.\n",
          72, [](std::vector<Cell>& xy, Run& run) { return colors(xy, solve_threads(xy.size(), run.threads), run.progress); }};
}
}  // namespace tri

TRI_MAIN(solve_blocks)
