// The linear relaxation of one group: a fraction of each cell, each
// triangle's three fractions summing to at least 1, the fewest in total.
// Its dual prices give a bound on the deletions still needed that is far
// closer than a packing of disjoint triangles, and they decide cells
// outright: a cell whose price lifts the bound past the budget when it is
// deleted (or kept) is kept (or deleted) by every list within the budget.
//
// The prices come from the engine (exact/engine.h), or from a packaged
// linear programming library where the build found one and it is asked
// for; either way the bound is recomputed here from the prices alone, so
// that it holds whatever their precision: any non-negative prices give a
// valid bound. Each relaxation has a solver state of its own, so groups
// are solved on several threads at once (the library's turns excepted).
// A solve from the last point costs the iterations it takes, each about
// two passes over the rows, plus a pass over the group.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "exact/cell_state.h"
#include "exact/cuts.h"
#include "exact/engine.h"
#include "exact/tuning.h"

namespace tri {

struct Relaxation {
  std::shared_ptr<void> model;  // the library's, warm between solves, when it solves this one
  Engine engine;                // else the engine's rows and point
  std::vector<Cut> cuts;        // rows after the triangles'
  std::vector<double> price;    // per triangle, then per cut, of the last solve
  std::vector<double> value;    // per cell, of the last solve
  bool reshaped = false;        // rows were added since the last solve
  int32_t warm = kTuning.engine_warm;  // the engine's iterations for the next solve from the last point
  int32_t most = INT32_MAX;            // the engine's iterations in any one solve, at most
  bool patient = false;  // the next solve toward a budget may go on longer, its bound close below it
  bool precise = false;  // the engine's solves without a budget go on to the close gap (relax_strengthen)
  double lift = 0;       // how far the cut rounds lifted the root's bound above its first solve
};

struct RelaxBound {
  int64_t lower = 0;         // every list within the fixed cells deletes at least this many
  double exact = 0;          // lower before rounding up
  uint64_t work = 0;         // iterations and cells passed over, for the step count
  std::vector<int32_t> keep;  // open cells every list within the budget keeps
  std::vector<int32_t> del;   // and deletes
};

enum class Solver { kEngine, kLibrary };

// Whether a relaxation can be solved: always, by the engine.
bool relax_ready();

// Whether the build has the library.
bool relax_library();

// The relaxation of cells 0..cells-1 and their triangles, solved by the
// engine, or by the library when asked and the build has it.
Relaxation make_relaxation(int32_t cells, const std::vector<std::array<int32_t, 3>>& tri,
                           Solver solver = Solver::kEngine);

// Solves it from its last point with the cells' states and, for a budget,
// the open cells it decides. At most
// iterations steps of the solver (the engine stops sooner, once the bound
// passes the budget or can rise no further); stopped early, the bound is
// weaker but valid.
RelaxBound relax_bound(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri,
                       const std::vector<CellState>& status, int64_t budget, int32_t iterations);

// Adds the odd-cycle cuts the root's fractions violate, in rounds, while
// they lift the bound, and keeps those priced at the end; returns the
// work, as relax_bound counts it. The triangles of cell c are
// list[first[c] .. first[c + 1]). Precise, the engine solves each round
// to a gap of a small fraction of a cell (kTuning.precise_gap): a bound
// and fractions close enough to close a gap of one cell, at several times
// the iterations.
uint64_t relax_strengthen(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri,
                          const std::vector<int32_t>& first, const std::vector<int32_t>& list, bool precise = false);

// Appends cuts as rows after the others (taken from cuts); the next solve
// starts from the last point, the new rows unpriced.
void relax_add_cuts(Relaxation& r, std::vector<Cut>& cuts);

// Keeps the first keep cuts, and the prices of every row kept; the
// triangles are tris rows.
void relax_drop_cuts(Relaxation& r, size_t tris, size_t keep);

}  // namespace tri

namespace tri {

// Prices held for patch_bound: each cell's cost less the held prices of
// its rows, and the rows' share of the bound; with the patch's scratch.
struct HeldPrices {
  std::vector<double> price, reduced;
  double rows = 0;
  std::vector<int32_t> local;  // a cell's number in the patch, or -1
  std::vector<uint8_t> taken;  // a triangle in the patch
};

// A patch's own prices where its bound was best, with its rows and
// cells (in the group's numbering) and its cells' last fractions.
struct PatchPrices {
  std::vector<int32_t> rows, cells;
  std::vector<double> y, x;
};

// Holds the relaxation's last prices; adds a pass over its rows to work.
void hold_prices(const Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri, HeldPrices& h,
                 uint64_t& work);

// The bound with the held prices on every row away from a patch: the
// triangles within radius triangles of centre take prices of their own,
// from a short solve of the patch alone (its cells costing 1 less the
// held prices on them), and the rest is the Lagrangian of the held prices.
// Valid for any prices, so a question whose cell changes the relaxation
// only near it is bounded at the cost of a pass over the cells plus the
// patch's iterations, added to work. Stops once the bound passes budget.
// With out, leaves there the patch's prices of its best bound.
int64_t patch_bound(HeldPrices& h, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                    const std::vector<int32_t>& list, const std::vector<CellState>& status,
                    const std::vector<double>& value, int32_t centre, int radius, int32_t iterations, int64_t budget,
                    uint64_t& work, PatchPrices* out = nullptr);

}  // namespace tri

namespace tri {

// A solve's point, kept to start a later solve from.
struct RelaxPoint {
  std::vector<double> x, y;
  double weight = 1;
};

// The relaxation's last point; empty where the library solves it.
RelaxPoint point_of(const Relaxation& r);

// The next solve starts from p, taken from the same relaxation.
void start_from(Relaxation& r, const RelaxPoint& p);

}  // namespace tri
