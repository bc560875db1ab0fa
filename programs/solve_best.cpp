// solve_best: the reference solver, the shorter of the block list and the
// greedy cover by colour class (the cover list on a tie).
#include <thread>

#include "blocks/colors.h"
#include "cover/cover.h"
#include "lattice/io.h"
#include "programs/driver.h"
#include "text/threads.h"

namespace tri {
Program solve_best() {
  return {"solve_best",
          "Prints the shorter of two removal lists: the smallest colour class of every\n"
          "block between bridges (ascending), and the greedy cover by colour class (in\n"
          "removal order); the cover list on a tie.\n",
          72, [](std::vector<Cell>& xy, Run& run) {
            // The strategies share nothing but the cells, which they only read.
            // At once they need the sum of their memory, about 112 bytes a cell
            // against 72 one after the other: only where the machine has it.
            // Each fetches its fresh pages on a helper of its own where
            // threads are left for one. The progress line shows the cover's
            // share alone.
            std::vector<Cell> a, b;
            std::vector<std::thread> t;
            unsigned each = run.threads / 2;  // threads for each, its helper included
            if (run.threads >= 2 && xy.size() <= cell_limit(112) && spawn(t, [&] { a = colors(xy, each); })) {
              b = greedy(xy, each, run.progress);
              t[0].join();
            } else {
              a = colors(xy, run.threads);
              b = greedy(xy, run.threads, run.progress);
            }
            return b.size() > a.size() ? a : b;
          }};
}
}  // namespace tri

TRI_MAIN(solve_best)
