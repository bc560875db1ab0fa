// solve_cover: the greedy cover, one cell in the most live triangles at a
// time.
#include "cover/cover.h"
#include "lattice/parts.h"
#include "programs/driver.h"

namespace tri {
Program solve_cover() {
  return {"solve_cover",
          "Prints a removal list: repeatedly the cell in the most surviving triangles,\n"
          "ties to the cell numbered first, in the order of removal.\n",
          48, [](std::vector<Cell>& xy, Run& run) {
            unsigned threads = solve_threads(xy.size(), run.threads);
            Incidence inc = build_incidence(xy, threads);
            return run_cover(inc, xy, false, run.progress, threads);
          }};
}
}  // namespace tri

TRI_MAIN(solve_cover)
