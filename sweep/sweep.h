// The seeded sweep: one pass over the cells in a fixed shuffled order,
// deleting every cell that still anchors a surviving triangle. The shuffle
// is O(n) draws and the pass six lookups per cell; both are random
// accesses, so beyond the caches the sweep is memory bound.
//
// Stable for library users: sweep_list.
#pragma once

#include <vector>

#include "lattice/cell.h"
#include "text/counter.h"

namespace tri {

// Shuffles xy (MT19937, seed 177013), then deletes in one pass every cell
// that still anchors a surviving triangle; the cells in deletion order (a
// repeated cell can be deleted twice). xy is used up: the answer takes
// over its storage. Reports the cells passed to progress, if given. The set
// of a long list is built, and the list shuffled, on up to that many
// threads (the same order on any number); the pass is one.
std::vector<Cell> sweep_list(std::vector<Cell>& xy, Progress* progress = nullptr, unsigned threads = 1);

}  // namespace tri
