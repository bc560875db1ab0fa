// Triangles seen from one cell, on the neighbour word of around_mask (bit d
// set when the neighbour in direction d is a member). Every triangle has
// exactly one anchor: the cell whose neighbours in directions 0 and 1, or in
// 3 and 4, complete it. Counting, listing or testing triangles at their
// anchors meets each triangle once (lattice/walk.h walks them). O(1).
//
// Stable for library users: everything here.
#pragma once

#include <cstdint>

#include "lattice/cellset.h"  // around_mask, whose word these read

namespace tri {

// True when p with its neighbours in directions d and (d + 1) % 6 is a
// triangle of the set, for some d.
inline bool in_triangle(unsigned mask) { return (mask & ((mask >> 1) | (mask << 5))) & 63; }

// The triangles anchored at a cell: bit 0 for directions 0 and 1, bit 1
// for directions 3 and 4.
inline unsigned anchored(unsigned mask) { return ((mask & 3) == 3) | unsigned((mask & 24) == 24) << 1; }

// The first direction of the k-th (0 or 1) anchored triangle: 0 or 3.
inline int anchor_dir(int k) { return 3 * k; }

// Keeps only the members that lie in a triangle of the set, in place. On a
// bitmap the test runs 64 cells at a time, in memory order: O(words), and a
// ring of one row's words; on a table it looks at each member's neighbours,
// and holds 8 bytes a tile.
void keep_triangle_cells(CellSet& s);

}  // namespace tri
