// The fewest cells hitting every triangle of a group of small width, by
// dynamic programming along an order of its cells: the cells decided so
// far that still share a triangle with one to come (the frontier) are the
// state, each state keeps its fewest deletions, and a triangle is checked
// when its last corner is decided. Along a snake or a band of width w the
// frontier holds about two slices, so 2^(2w) states per cell: the exact
// optimum of a strip of 10^4 cells in a few million steps, with a list
// that reaches it, in an order breadth first from an end of the group.
// O(cells * 2^frontier) time and bits, refused up front when that passes
// the given work; the work is counted in state updates, a few dozen to a
// step, the same on every machine and run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "exact/strip_plan.h"

namespace tri {

struct StripResult {
  bool done = false;            // false: the frontier was too wide for the work allowed
  int32_t fewest = 0;           // no list hits every triangle with fewer cells
  std::vector<uint8_t> del;     // per cell: a list of exactly fewest cells
  uint64_t work = 0;            // steps spent, the refusal's look included
};

// The triangles of cell c are list[first[c] .. first[c + 1]); the cells
// 0 .. first.size() - 2. A triangle may name a corner twice or three times
// (a pair of cells one of which goes, or a cell that goes). At most most
// work in all.
StripResult strip_fewest(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                         const std::vector<int32_t>& list, uint64_t most);

// The same along the cells' own order, with the list of the fewest that
// keeps the first cell if any such list does, then the second, and so on:
// the first of all lists of the fewest when each cell counts for more than
// every cell after it. Its tables are kept for the choices, so a byte per
// state per cell.
StripResult strip_first(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                        const std::vector<int32_t>& list, uint64_t most);

// The same list as strip_first, along whichever narrow order is cheapest
// (the cells' own, or breadth first from an end of the group): the
// positions may run across the narrow direction. Per state a count and
// the rank of its partial list; the plan first (the order, its work in
// steps, refused when too wide or past most with the look), then the
// programme along it.
struct RankedPlan {
  bool fits = false;
  strip::Plan plan;
  uint64_t look = 0, cost = 0;  // steps of the look at the orders, and of the programme
};
RankedPlan ranked_plan(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                       const std::vector<int32_t>& list, uint64_t most);
StripResult strip_ranked(const RankedPlan& plan, const std::vector<std::array<int32_t, 3>>& tri,
                         const std::vector<int32_t>& first, const std::vector<int32_t>& list);
StripResult strip_ranked(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                         const std::vector<int32_t>& list, uint64_t most);

}  // namespace tri
