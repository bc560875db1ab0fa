// solve_best: the reference solver, the shorter of the block list and the
// greedy cover by colour class (the cover list on a tie).
#include <thread>

#include "blocks/colors.h"
#include "cover/cover.h"
#include "lattice/io.h"
#include "lattice/parts.h"
#include "programs/driver.h"
#include "text/threads.h"

namespace tri {
Program solve_best() {
  return {"solve_best",
          "Prints the shorter of two removal lists: the smallest colour class of every\n"
          "block between bridges (ascending), and the greedy cover by colour class (in\n"
          "removal order); the cover list on a tie.\n",
          72, [](std::vector<Cell>& xy, Run& run) {
            // The strategies share the cells, the set and a scattered list's
            // groups, which they only read; each holds a copy of the set's
            // bits. At once they need the sum of the rest of their memory,
            // about 112 bytes a cell against 72 one after the other: only
            // where the machine has it. Each fetches its fresh pages on a
            // helper of its own where threads are left for one. The
            // progress line shows the cover's share alone.
            const unsigned threads = solve_threads(xy.size(), run.threads);
            Placed blocks = place_cells(xy, threads);
            std::vector<Cell> a, b;
            std::vector<std::thread> t;
            unsigned each = threads / 2;  // threads for each, its helper included
            if (threads >= 2 && xy.size() <= cell_limit(112)) {
              Placed cover = blocks;
              if (spawn(t, [&] { a = colors(xy, std::move(blocks), each); })) {
                b = greedy(xy, std::move(cover), each, run.progress);
                t[0].join();
                return b.size() > a.size() ? a : b;
              }
            }
            // One after the other a table, which may cost more than its
            // cells, is built again rather than held twice.
            const bool share = strided(blocks.set);
            Placed cover = share ? blocks : Placed{};
            a = colors(xy, std::move(blocks), threads);
            b = share ? greedy(xy, std::move(cover), threads, run.progress) : greedy(xy, threads, run.progress);
            return b.size() > a.size() ? a : b;
          }};
}
}  // namespace tri

TRI_MAIN(solve_best)
