// The room a question's prices leave. With non-negative prices y on the
// rows and each cell's reduced cost r (1 less its rows' prices), every
// list x that agrees with the decisions has
//   |x| = L + sum over cells of (r x - the smaller of r x at its ends)
//           + sum over rows of y (the row's cover - its right side),
// L the Lagrangian bound of those prices and every term non-negative. A
// list within the budget spends at most budget - L on all the terms
// together: a deletion against a positive r, a keep against a negative
// one, a triangle hit twice. What would spend more than is left is
// decided the other way, so where the relaxation with a question's cell
// kept sits at the budget, most cells and the triangles with a price are
// settled at once. The room is held in fixed point, rounded against the
// search, so that undoing is exact and the bound stays proven. O(1) per
// assigned triangle; a node's look costs the cells and triangles it
// passes over.
#pragma once

#include <cstdint>
#include <vector>

#include "exact/relax.h"

namespace tri::exact {

struct Search;

struct Slack {
  std::vector<int64_t> del, keep;  // per cell: the room its deletion, or its keep, spends
  std::vector<int64_t> price;      // per triangle: the room each hit past the first spends
  std::vector<int32_t> cells;      // the open cells that spend some, the most first
  std::vector<int32_t> tris;       // the triangles with a price, the highest first
  int64_t room = 0;                // all a list within the budget may spend
  int64_t used = 0;                // spent by the decisions since the start
};

// The room of prices in the current state, in k: price per triangle,
// reduced per cell (1 less all its rows' prices, cuts' too) and rows the
// rows' share of the bound. False when the state already spends more
// than the room: no list within the budget agrees with it. A pass over
// the rows and cells, and a sort.
bool slack_start(const Search& s, Slack& k, const std::vector<double>& price, const std::vector<double>& reduced,
                 double rows);

// The same for the relaxation's last prices, and for the held prices
// with a patch's own on its rows.
bool slack_of_relaxation(const Search& s, Slack& k);
bool slack_of_patch(const Search& s, Slack& k, const PatchPrices& p);

// Decides what the room left forces, in passes until nothing more is
// decided; false on a contradiction. Costs the cells and triangles it
// looks at, the most costly first, while they could still be forced.
bool slack_fix(Search& s);

}  // namespace tri::exact
