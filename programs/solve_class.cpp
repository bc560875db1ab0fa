// solve_class: among the cells that lie in some triangle, the colour class
// with the fewest cells.
#include <utility>

#include "programs/driver.h"
#include "sweep/class.h"

namespace tri {
Program solve_class() {
  return {"solve_class",
          "Prints a removal list: the smallest colour class among the cells that lie\n"
          "in a triangle, in input order (a repeated cell counts and prints per copy).\n",
          12, [](std::vector<Cell>& xy, Run& run) { return class_list(std::move(xy), run.progress, run.threads); }};
}
}  // namespace tri

TRI_MAIN(solve_class)
