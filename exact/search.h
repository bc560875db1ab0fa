// The exact search of solve_subsets and solve_subsets_v2: the fewest cells
// whose deletion leaves no triangle, and among those the list whose
// positions, compared from the highest down, are smallest (for up to 31
// cells: the smallest bit mask). A repeated cell is a position of its own.
//
// Groups of triangles that share no cell, even through other triangles,
// are solved apart and joined. In a group, a branch and bound on the cells
// of a surviving triangle, bounded below by a packing of disjoint surviving
// triangles and, where that leaves a gap, by the linear relaxation
// (exact/relax.h), which also decides cells outright, finds the fewest
// cells; then the positions are decided from
// the highest down against a witness, a shortest list that agrees with the
// decisions so far: a cell the witness keeps is kept, and for one it
// deletes the same branch and bound asks whether some list of that length
// keeps it. The searches use an explicit stack; a node costs a pass over
// the group's triangles, and states a node has refuted are remembered by a
// hash, so that along a band or a ring each question is settled in a few
// steps. The work is exponential in the worst case; a step budget per group
// turns a hopeless instance into an error, not a hang, or where asked for
// into the shortest list found with its proven bound. Groups are prepared
// and solved on several threads at once, with the same result.
#pragma once

#include <cstdint>
#include <vector>

#include "exact/tuning.h"
#include "lattice/cell.h"
#include "lattice/cellset.h"

namespace tri {

struct Team;

enum class TriangleTest { kSixDirections, kAnchoredPairs };

// Whether the members of s hold a triangle: by looking at every member with
// its six neighbours in turn, or at every member's anchored triangles. Both
// give the same result; the exact programs check their answers with one
// each.
bool has_triangle(const CellSet& s, TriangleTest test);

struct ExactResult {
  bool solved = false;
  // Ascending: the answer when solved; else, when the options ask for it,
  // the shortest list found (each group given up on answered by its own).
  std::vector<int32_t> positions;
  uint64_t steps = 0;              // of all groups
  int64_t found = 0;               // the shortest list found (the answer's length when solved)
  int64_t lower = 0;               // no list is shorter
  int32_t groups = 0;
  int32_t largest = 0;             // cells of the largest group
  uint64_t budget = 0;             // of the first group given up on, in the groups' order
};

// How the groups are solved and the search's work bounded. The answers
// never depend on any of it except group_steps, which decides whether there
// is one; the tests compare.
enum class Relax { kNever, kAfterTrial, kAlways };
struct ExactOptions {
  // The most steps for one group; a group that needs more makes the
  // search give up. Every group is searched all the same, so the bound
  // and the shortest list found do not depend on which one gave up.
  uint64_t group_steps = kTuning.max_steps;
  // Where above 0, a group's budget grows with it instead: steps_per_cell
  // for each of its cells, no less than group_steps, no more than
  // steps_most (see group_budget).
  uint64_t steps_per_cell = 0;
  uint64_t steps_most = kTuning.steps_most;
  // The groups are shared out among the threads; the result is the same
  // for every thread count.
  unsigned threads = 1;
  // Given up, the result still holds the shortest list found.
  bool anytime = false;
  // A group of some size whose packing leaves a gap is also bounded by its
  // linear relaxation (exact/relax.h): by default
  // once the search without it has taken about a hundred nodes.
  Relax relax = Relax::kAfterTrial;
  // Groups of at least memo_from triangles remember the states their
  // second phase has refuted; a small group costs little per question
  // however often it is asked (0: every group, as the tests compare it with
  // the oracle on small instances).
  size_t memo_from = kTuning.memo_from;
  // Groups of at least split_from triangles first try a split into parts
  // (exact/partition.h) whose sum proves the smallest colour class the
  // fewest; where it does not, or its second phase runs out of steps, the
  // group is solved as without it (its steps counted, not taken from the
  // budget). SIZE_MAX turns it off.
  size_t split_from = kTuning.split_from;
  // Groups of at least strip_from triangles narrow in the order of their
  // positions are answered by the strip's programme (exact/strip.h).
  // SIZE_MAX turns it off.
  size_t strip_from = kTuning.strip_from;
  // Threads that share the relaxation's passes of one large group; set by
  // exact_cover for the largest group, whose answer it never changes.
  Team* team = nullptr;
};

ExactResult exact_cover(const std::vector<Cell>& xy, const ExactOptions& options = {});

// The steps a group of the given cells may take.
uint64_t group_budget(const ExactOptions& options, size_t cells);

// The programs' budget: flat where the command line names one, else
// growing with each group from the tuning table's least.
ExactOptions budget_options(uint64_t given);

// A proven lower bound on the length of every removal list, the one
// exact_cover names with the same budget (whatever the threads): per
// group, the fewest cells when its search proves them, else the best of
// the bounds the search reached (a packing of disjoint triangles, the
// linear relaxation, a split into parts). It costs the search's work.
int64_t cover_lower_bound(const std::vector<Cell>& xy, const ExactOptions& options = {});

}  // namespace tri
