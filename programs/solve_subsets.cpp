// solve_subsets: a smallest removal list, the smallest by position on a tie,
// checked with the six-direction triangle test.
#include "programs/exact.h"

namespace tri {
Program solve_subsets() { return exact_program("solve_subsets", TriangleTest::kSixDirections); }
}  // namespace tri

TRI_MAIN(solve_subsets)
