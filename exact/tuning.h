// The exact search's tuning values, in one table: each says what it trades.
// None of them changes an answer, only how soon it is found, how much
// memory the search takes, and when a group is given up on; the step
// budget decides that last, so the command line's help quotes it from
// here. Steps count nodes and cells passed over: a node costs about a pass
// over its group's triangles, so budgets given "per pass" are multiplied
// by one more than the group's triangles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tri {

struct ExactTuning {
  // The budget and the memo.
  uint64_t max_steps = 1'000'000'000;  // steps per group by default (--max-steps), about 25 s of one group's search on tree 3*10^4 without the LP library: harder groups against a later give-up
  size_t memo_from = 1000;             // triangles from which a group's second phase remembers refuted states: memory and hashing against repeated refutations
  size_t memo_most = size_t(1) << 22;  // refuted states remembered per search at most: memory against refuting again

  // The packing's order.
  size_t sweep_from = 2000;  // triangles from which a group tries sweeps along the axes for a larger packing: three sorts against a closer bound

  // The linear relaxation (exact/relax.h).
  size_t relax_fewest = 60;           // triangles from which a group may use it: below, the search alone settles the group sooner
  size_t relax_most = 40000;          // and up to which: above, one solve costs more than the search saves
  uint64_t relax_trial_passes = 4000; // passes the search gets without it first: along bands the memo settles questions sooner than solves
  int32_t node_iterations = 1 << 20;  // simplex iterations of a solve at a node: a weaker bound stopped early against a long solve
  int32_t root_iterations = 1 << 22;  // and of a solve at the root
  int cut_rounds = 40;                // rounds of odd-cycle cuts at the root: a closer bound against a slower model
  size_t cuts_per_round = 4000;       // cuts added per round at most
  double cut_lift = 1e-3;             // the least rise of the root's bound for which another round goes on
  double slack = 1e-6;                // the library's rounding: a bound is rounded up only past this
  double whole = 1e-6;                // a fraction this close to 0 or 1 counts as whole (branching, cuts)

  // The split bound (exact/partition.h).
  size_t split_from = 1000;                  // triangles from which a group tries a split first
  uint64_t split_trial_passes = 32;          // passes without the split first where the packing proves the fewest: the memo along bands against the split's counts
  uint64_t split_rest_passes = 50;           // passes for counting the rests: a closer sum against time lost on groups that are no strip
  std::array<int, 3> rest_radii = {2, 3, 1}; // the rests' widths in triangles, tried in turn until the sum reaches the smallest colour class

  // The second phase, against the witness.
  int repair_radius = 10;           // triangles around a question's cell that a repair may change: more repairs against larger searches
  uint64_t repair_passes = 300;     // passes a repair's search may take
  uint64_t question_passes = 4;     // passes a question gets near the cells just decided before a search over all of them
};

inline constexpr ExactTuning kTuning{};

}  // namespace tri
