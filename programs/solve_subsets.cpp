// solve_subsets: a smallest removal list, the smallest by position on a tie,
// checked with the six-direction triangle test.
#include "programs/subsets.h"

int main(int argc, char** argv) { return run_subsets(argc, argv, "solve_subsets", TriangleTest::kSixDirections); }
