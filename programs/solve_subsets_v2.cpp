// solve_subsets_v2: the same list as solve_subsets, checked with the
// anchored triangle test.
#include "programs/exact.h"

namespace tri {
Program solve_subsets_v2() { return exact_program("solve_subsets_v2", TriangleTest::kAnchoredPairs); }
}  // namespace tri

TRI_MAIN(solve_subsets_v2)
