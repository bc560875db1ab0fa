// solve_subsets: a smallest removal list, the smallest by position on a tie,
// checked with the six-direction triangle test.
#include "programs/subsets.h"

static const char kHelp[] =
    "usage: solve_subsets < instance\n"
    "Prints a smallest removal list; among those of that size, the one whose\n"
    "positions, compared from the highest down, are smallest (for up to 31 cells\n"
    "the smallest bit mask). Exact; gives up with an error when too hard.\n"
    "Input: n cost gamma, then n cells 'x y'. Output: the count, then 'x y' lines.\n"
    "Exit status: 0 answer written, 1 bad input, too hard or failed write, 2 bad arguments.\n";

int main(int argc, char** argv) {
  return run_subsets(argc, argv, "solve_subsets", kHelp, TriangleTest::kSixDirections);
}
