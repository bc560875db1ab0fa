// The colour-class strategy: every triangle holds one cell of each class, so
// deleting one class, counted among the cells that lie in a triangle,
// leaves none. Two passes of six lookups per cell over one cell set: O(n).
//
// Stable for library users: class_list.
#pragma once

#include <vector>

#include "lattice/cell.h"
#include "text/counter.h"

namespace tri {

// The triangle cells of the class with the fewest of them, the lower class
// on a tie, in input order, one entry per occurrence. The answer takes
// over the storage of xy (pass it moved to save the copy). Reports the
// cells of its passes over the list to progress, if given. Long lists are
// passed over on up to that many threads; the answer is the same.
std::vector<Cell> class_list(std::vector<Cell> xy, Progress* progress = nullptr, unsigned threads = 1);

}  // namespace tri
