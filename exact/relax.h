// The linear relaxation of one group: a fraction of each cell, each
// triangle's three fractions summing to at least 1, the fewest in total.
// Its dual prices give a bound on the deletions still needed that is far
// closer than a packing of disjoint triangles, and they decide cells
// outright: a cell whose price lifts the bound past the budget when it is
// deleted (or kept) is kept (or deleted) by every list within the budget.
//
// The prices come from a packaged linear programming library when the
// build found one; the bound is then recomputed here from the prices alone,
// so that it holds whatever the library's rounding: any non-negative prices
// give a valid bound. Without the library, relax_ready() is false and the
// search goes on with its packing bound: the answers are the same, only
// slower to prove. A solve from the previous basis costs the simplex
// iterations it takes plus a pass over the group.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "exact/cell_state.h"
#include "exact/cuts.h"

namespace tri {

struct Relaxation {
  std::shared_ptr<void> model;  // the library's, warm between solves; empty when unavailable
  std::vector<Cut> cuts;        // rows after the triangles'
  std::vector<double> price;    // per triangle, then per cut, of the last solve
  std::vector<double> value;    // per cell, of the last solve
  bool reshaped = false;        // rows were added since the last solve
};

struct RelaxBound {
  int64_t lower = 0;         // every list within the fixed cells deletes at least this many
  uint64_t work = 0;         // iterations and cells passed over, for the step count
  std::vector<int32_t> keep;  // open cells every list within the budget keeps
  std::vector<int32_t> del;   // and deletes
};

// Whether the build has the library.
bool relax_ready();

// The relaxation of cells 0..cells-1 and their triangles.
Relaxation make_relaxation(int32_t cells, const std::vector<std::array<int32_t, 3>>& tri);

// Solves it from its last basis with the cells' states and, for a budget,
// the open cells it decides. At most iterations simplex steps; stopped
// early, the bound is weaker but valid.
RelaxBound relax_bound(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri,
                       const std::vector<CellState>& status, int64_t budget, int32_t iterations);

// Adds the odd-cycle cuts the root's fractions violate, in rounds, while
// they lift the bound, and keeps those priced at the end; returns the
// work, as relax_bound counts it. The triangles of cell c are
// list[first[c] .. first[c + 1]).
uint64_t relax_strengthen(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri,
                          const std::vector<int32_t>& first, const std::vector<int32_t>& list);

}  // namespace tri
