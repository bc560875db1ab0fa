// The exact search of solve_subsets and solve_subsets_v2: the fewest cells
// whose deletion leaves no triangle, and among those the list whose
// positions, compared from the highest down, are smallest (for up to 31
// cells: the smallest bit mask). A repeated cell is a position of its own.
//
// Groups of triangles that share no cell, even through other triangles,
// are solved apart and joined. In a group, a branch and bound on the cells
// of a surviving triangle, bounded below by a packing of disjoint surviving
// triangles, finds the fewest cells; then a second search decides the
// positions from the highest down, keeping a cell whenever some list of that
// size still can, so the first list it completes is the answer. Both
// searches use an explicit stack. The work is exponential in the worst
// case; a step budget turns a hopeless instance into an error, not a hang.
#pragma once

#include <cstdint>
#include <vector>

#include "lattice/cell.h"
#include "lattice/cellset.h"

namespace tri {

enum class TriangleTest { kSixDirections, kAnchoredPairs };

// Whether the members of s hold a triangle: by looking at every member with
// its six neighbours in turn, or at every member's anchored triangles. Both
// give the same result; the exact programs check their answers with one
// each.
bool has_triangle(const CellSet& s, TriangleTest test);

struct ExactResult {
  bool solved = false;
  std::vector<int32_t> positions;  // ascending
  uint64_t steps = 0;
};

ExactResult exact_cover(const std::vector<Cell>& xy, uint64_t step_limit);

// The whole program: read, search, check with the given test, write.
int run_subsets(int argc, char** argv, const char* name, TriangleTest test);

}  // namespace tri
