// The two single-pass strategies, as functions: the smallest colour class
// among the cells that lie in a triangle (solve_class), and the seeded
// sweep (solve_sweep). Both O(n).
#pragma once

#include <vector>

#include "lattice/cell.h"

// The triangle cells of the class with the fewest of them, the lower class
// on a tie, in input order, one entry per occurrence.
std::vector<Cell> class_list(const std::vector<Cell>& xy);

// Shuffles xy (MT19937, seed 177013), then deletes in one pass every cell
// that still anchors a surviving triangle; the cells in deletion order.
std::vector<Cell> sweep_list(std::vector<Cell>& xy);
