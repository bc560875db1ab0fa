// A first-order solver for the covering relaxation of one group: each row
// (a triangle, or a cut) asks its cells' fractions, weighted, to reach its
// right side, each cell costs 1 and lies between 0 and 1 or is fixed. It
// runs the primal-dual hybrid gradient method with a step per cell and
// per row (each the inverse of its row's or column's weight, so that no
// global norm is needed), restarts from the average when that has
// settled, and a primal weight balanced at each restart; when asked, the
// best prices are settled at the end by coordinate ascent, which lifts the
// bound the iterations leave a little short. Its point is kept
// between solves: a solve after a few cells were fixed starts where the
// last one ended. An iteration costs a pass over the rows and cells, and
// a look at the bound every few iterations four more; the work is counted
// in those passes, so it is the same on every machine and run.
#pragma once

#include <cstdint>
#include <vector>

#include "exact/cell_state.h"

namespace tri {

struct Team;

struct Engine {
  std::vector<int32_t> start{0};  // row i: entries start[i] .. start[i + 1]
  std::vector<int32_t> col;
  std::vector<double> coef;
  std::vector<double> rhs;
  std::vector<double> x, y;  // the point, warm between solves
  double weight = 1;         // the primal weight: how far a step moves x against y
  bool negative = false;     // some entry is below 0
  int32_t plain = 0;         // rows 0 .. plain - 1: three entries of 1, at least 1 (the triangles)
  // Threads that share the passes of a large solve, when given; the
  // results are the same bits without them.
  Team* team = nullptr;
  // The engine's own numbering of the cells, for a large solve: cell c is
  // inner[c], outer[i] is i's, with the rows' entries in it (icol); and,
  // for a team, the entries by cell (cell i: rows crow[cfirst[i] ..
  // cfirst[i + 1]) in row order, with their coefficients). Built when
  // first needed after the rows change.
  std::vector<int32_t> inner, outer, icol;
  std::vector<int32_t> cfirst, crow;
  std::vector<double> ccoef;
};

struct EngineStop {
  double above = 1e300;      // stop once the bound exceeds this
  int32_t most = 1 << 14;    // iterations
  double gap = 1e-4;         // stop once the bound and a feasible cover are this close, relative
  int32_t longer = 0;        // iterations at most when the bound at the first look is
  double near = 0;           // within this of above
  int settle = 0;            // passes of coordinate ascent on the best prices at the end
  // Without a budget, stop once the bound rounds up as far as a cover's
  // cost: the bound is then done, but not the fractions cuts are found from.
  bool rounded = true;
  // The rows settle slowly (a long band, a wide region): the restarts
  // move the primal weight less far and come artificially later
  // (exact/tuning.h, the engine's long solves).
  bool slow = false;
};

struct EngineResult {
  double lower = 0;            // the Lagrangian bound of price
  double upper = 1e300;        // a cover's cost, when one was found
  int32_t iterations = 0;
  uint64_t work = 0;           // passes over the rows and cells, half a step per row and cell
  std::vector<double> price;   // per row: non-negative, the best bound's
  std::vector<double> value;   // per cell: fractions of the last point
};

// An engine for cells 0..cells-1 with no rows yet.
Engine make_engine(int32_t cells);

// Appends the row: sum coef[k] * x[cells[k]] >= rhs.
void add_row(Engine& e, const int32_t* cells, const double* coef, int32_t size, double rhs);

// Keeps the rows with keep[i] (their prices with them).
void keep_rows(Engine& e, const std::vector<uint8_t>& keep);

// Solves with the cells' states (open between 0 and 1, kept at 0, deleted at 1)
// from the engine's point until a stop is met.
EngineResult engine_solve(Engine& e, const std::vector<CellState>& status, const EngineStop& stop);

// The Lagrangian bound of non-negative prices with the cells' states: the
// prices' weighted right sides plus, per cell, its cost less its rows'
// prices at whichever end of its range makes that smallest.
double lagrangian(const Engine& e, const std::vector<CellState>& status, const std::vector<double>& price);

// Passes of coordinate ascent on non-negative prices with the cells' states
// (rows of non-negative entries): each row's price in turn set to the one
// that makes the Lagrangian largest with the others held. Returns the
// Lagrangian of the prices left, never below that of those given.
double engine_ascend(const Engine& e, const std::vector<CellState>& status, std::vector<double>& price, int passes);

}  // namespace tri
