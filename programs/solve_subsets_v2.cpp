// solve_subsets_v2: a smallest removal list, the smallest by position on a tie,
// checked with the anchored triangle test.
#include "programs/subsets.h"

int main(int argc, char** argv) { return run_subsets(argc, argv, "solve_subsets_v2", TriangleTest::kAnchoredPairs); }
