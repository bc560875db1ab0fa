// Sorting cells into ascending order (x, then y, both signed): a four-pass
// radix sort over 16-bit digits, O(n) time and one scratch copy.
#pragma once

#include <vector>

#include "lattice/cell.h"

namespace tri {

void sort_cells(std::vector<Cell>& cells);

}  // namespace tri
