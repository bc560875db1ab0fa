// The exact search's tuning values, in one table: each says what it trades.
// None of them changes an answer, only how soon it is found, how much
// memory the search takes, and when a group is given up on; the step
// budget decides that last, so the command line's help quotes it from
// here. Steps count nodes and cells passed over: a node costs about a pass
// over its group's triangles, so a value in passes is multiplied by one
// more than the group's triangles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace tri {

struct ExactTuning {
  // --- The budget and the memo ---
  // Steps per group by default (without --max-steps): steps_per_cell for
  // each of the group's cells, at least max_steps (about 10 s on one
  // thread) and at most steps_most (a give-up within a few minutes). A
  // giant tree or dense blob needs up to about 2.6*10^5 steps a cell; a
  // budget that grows with the group answers them against a later give-up.
  uint64_t max_steps = 1'000'000'000;
  uint64_t steps_per_cell = 300'000;
  uint64_t steps_most = 10'000'000'000;
  // Triangles from which a group's second phase remembers the states it
  // refuted: memory and hashing against refuting them again.
  size_t memo_from = 1000;
  // States remembered per search at most: memory against refuting again.
  size_t memo_most = size_t(1) << 22;

  // --- The packing's order ---
  // Triangles from which a group tries sweeps along the three axes for a
  // larger packing: three sorts against a closer bound.
  size_t sweep_from = 2000;

  // --- The linear relaxation (exact/relax.h) ---
  // Triangles from which a group may use it: below, the search alone
  // settles the group sooner.
  size_t relax_fewest = 60;
  // Triangles up to which: above, even a solve cut short by the share
  // below costs more than it saves.
  size_t relax_most = 10'000'000;
  // Of the steps left to a group, the share one solve may take at most
  // (its iterations, each about a pass): a weaker first bound on a giant
  // group against a budget spent on it alone.
  uint64_t relax_share = 4;
  // Passes the search gets without it first: along bands the memo settles
  // the questions sooner than solves do; more, and every group the
  // relaxation would settle at once (full regions) pays for them.
  uint64_t relax_trial_passes = 100;
  // Iterations of a solve at a node, and at the root, at most (the
  // library's simplex steps; the engine stops sooner, below): stopped
  // early the bound is weaker, never wrong.
  int32_t node_iterations = 1 << 20;
  int32_t root_iterations = 1 << 22;
  // Rounds of odd-cycle cuts at the root, the cuts per round at most, and
  // the least rise of the root's bound for which another round goes on: a
  // closer bound against a larger, slower model.
  int cut_rounds = 40;
  size_t cuts_per_round = 4000;
  double cut_lift = 1e-3;
  // The solvers' rounding: a bound is rounded up only past this.
  double slack = 1e-6;
  // The engine's iterations (exact/engine.h): a solve from the last
  // point, at most, and at least after solves that helped nothing (along a
  // band, whose prices settle slowly); one from nothing or after new rows;
  // and one in a round of cuts, which needs the fractions only roughly.
  int32_t engine_warm = 2000;
  int32_t engine_least = 64;
  int32_t engine_cold = 20000;
  int32_t engine_round = 1500;
  // The iterations of the first solve toward a budget after the cuts, at
  // most, where its bound at the first look is within patient_near of the
  // budget: a bound just short of a list (a band with ragged ends) met
  // against iterations on one that stays below.
  int32_t engine_patient = 40000;
  double patient_near = 2;
  // For the search for cuts, the engine's fractions within this of 1 are
  // taken as 1 and those below it raised to it: short walks, found sooner,
  // against cuts through many cells near 0.
  double engine_whole = 0.1;
  // Rows from which a solve takes its own numbering of the cells and shares
  // its passes with the threads idle at the end of a run, and the rows per
  // thread of the largest group's team: with fewer, keeping the threads in
  // step costs more than their share of a pass.
  size_t engine_team_from = 4096;
  size_t engine_team_rows = 4096;
  // A fraction this close to 0 or 1 counts as whole (branching, cuts).
  double whole = 1e-6;

  // --- The split bound (exact/partition.h) ---
  // Triangles from which a group tries a split first.
  size_t split_from = 1000;
  // Passes without the split first where the packing already proves the
  // fewest: along bands the memo settles a question in a node or two,
  // where the split's forced chains run to the far end.
  uint64_t split_trial_passes = 32;
  // Passes for counting the rests: a closer sum against time lost on a
  // group that is no strip.
  uint64_t split_rest_passes = 50;
  // The rests' widths in triangles, tried in turn until the sum reaches
  // the smallest colour class.
  std::array<int, 3> rest_radii = {2, 3, 1};
  // The slabs' widths in lines besides one (exact/partition.h's
  // slab_split): wider slabs count more triangles, at a table twice or
  // four times as large per line.
  std::array<int, 2> slab_widths = {2, 3};
  // Their work at most, in passes over the group: about 80 along a band.
  // Then the passes of the positions within their sum, at most, before the
  // group is solved as without them: a band the slabs settle at once
  // (rows of 10^6 cells in 120) against the time lost on one they bound
  // too loosely.
  uint64_t slab_passes = 200;
  uint64_t slab_trial_passes = 1000;

  // --- The second phase, against the witness ---
  // Triangles around a question's cell that a repair may change, and the
  // passes its search may take: more repairs against longer ones.
  int repair_radius = 10;
  uint64_t repair_passes = 300;
  // Passes a question gets near the cells just decided before a search
  // from every cell.
  uint64_t question_passes = 4;

  // --- The strip's dynamic programme (exact/strip.h) ---
  // Triangles from which a group's first phase tries it, the frontier's
  // cells at most (its table has 2^that states), the bits of its way back
  // at most (memory), and its work at most, in passes over the group: the
  // exact fewest of a snake or band at once against a look at the
  // frontier of a group that is no strip.
  size_t strip_from = 200;
  int32_t strip_widest = 20;
  uint64_t strip_bits = uint64_t(1) << 28;
  uint64_t strip_passes = 2000;
  // Its table updates per step: about a search step's time.
  uint64_t strip_updates = 32;
  // Where the positions run across the group (exact/strip.h's
  // strip_ranked): the frontier's cells at most (two words per state), and
  // the work at most in passes: the first list of a band of rows or a
  // shuffled snake at once against a table of 2^that states.
  int32_t ranked_widest = 22;
  uint64_t ranked_passes = 16000;
  // The share of its steps the search gets first, and at most its passes:
  // a band it settles at once (a full band of rows) answered sooner,
  // against the time lost on the others.
  uint64_t ranked_trial = 8;
  uint64_t ranked_trial_passes = 64;
  // The rounding's windows (exact/rounding.h): their cells, each size in
  // turn, the rounds over the group at most, and their steps at most in
  // passes over it: a shorter list against the rounds' time on a group
  // whose list is already short.
  std::array<int32_t, 2> window_cells = {100, 150};
  int window_rounds = 6;
  uint64_t window_passes = 1000;
  // A window's steps at most per cell: its frontier's width (a table of
  // 2^width states per cell), and more than a few thousand states cost
  // more time per update than they are counted.
  uint64_t window_steps = 128;
  // The swaps after the windows (exact/swaps.h): their steps at most in
  // passes over the group, the list's cells sampled for the one to swap
  // out when none is near the one swapped in, the triangles left whole
  // past which they go back to the shortest list, and the mean weight of
  // a triangle past which the weights shrink: a list at the bound, which
  // spares the first phase its searches from the bound up, against the
  // time of swaps that reach no shorter list.
  uint64_t swap_passes = 1500;
  int swap_sample = 50;
  size_t swap_wander = 20;
  int64_t swap_mean_weight = 100;
  // --- The second phase's bounds (exact/witness.cpp) ---
  // Iterations of the relaxation's solve with a question's cell kept,
  // before the question's search from every cell, at most, and the share
  // of the steps left it may take at most: a question settled by the bound
  // against the iterations lost where the bound falls short.
  int32_t refute_iterations = 20000;
  uint64_t refute_share = 2;
  // Passes below which a question's no is followed by the cells the
  // relaxation's last prices decide rather than by a new solve: solves
  // that decide little after easy questions against cells decided later.
  uint64_t fix_passes = 500;

  // --- The second phase's patches (exact/relax.h, patch_bound) ---
  // Triangles from which a group's questions try patches: below, a solve
  // of the whole group costs little more than a patch.
  size_t patch_from = 4000;
  // Triangles around a question's cell whose prices a patch solve changes,
  // and its iterations at most, each patch tried in turn: a question
  // refuted at the cost of a patch against a pass over the cells lost
  // where the change reaches further.
  std::array<std::pair<int, int32_t>, 3> patches = {{{6, 400}, {12, 1500}, {20, 4000}}};
  // The least rise of a patch's bound over 128 iterations for which its
  // solve goes on: iterations saved where the patch is too small against
  // a bound given up a little short.
  double patch_rise = 1e-3;

  // --- The second phase's rebuilt witnesses (exact/rebuild.cpp) ---
  // Passes over a question's live triangles the rounding's windows may
  // take, and as many the swaps after them, before a question's search
  // from every cell, and before its close solve of the relaxation: a yes
  // whose list differs from the witness far from its cell found at once,
  // against the passes lost on a no.
  uint64_t rebuild_passes = 300;
  uint64_t rebuild_first_passes = 30;
  // Triangles from which a group tries the short one before the close
  // solve: in a smaller group the solve costs few more passes than a
  // rounding that fails.
  size_t rebuild_first_from = 4000;

  // --- The second phase's room (exact/slack.h) ---
  // Passes a question's search with the room of its largest patch's
  // prices may take, the first time, at least and at most (doubled after
  // each that settles, halved after each that gives up), and passes with
  // the room of its close solve's prices: a question settled by a search
  // of cheap nodes against the passes lost where the room is too wide.
  uint64_t room_patch_first = 128;
  uint64_t room_patch_least = 16;
  uint64_t room_patch_most = 1024;
  uint64_t room_passes = 3000;

  // --- The engine's prices settled (exact/engine.h) ---
  // Passes of coordinate ascent on the engine's best prices at the end of
  // each solve of the cut rounds: a closer bound from the same iterations
  // against about three passes over the rows each; at every node they cost
  // more than they save.
  int ascent_passes = 1;

  // --- The close root (exact/policy.cpp, relax_strengthen's precise) ---
  // Where the searches from the root's bound have spent precise_after
  // times the steps before them without an answer, the cut rounds run again
  // with the engine solving each to a relative gap of precise_gap in at
  // most precise_iterations: the engine's usual gap is some cells on a
  // group of 10^4 cells, so its bound and the fractions its cuts are found
  // from can fall a cell or two short (a band's crossings), which no
  // search closes soon; a group the search settles soon never pays for it.
  // Only where the usual rounds lifted the bound by less than
  // precise_stall cells: where they lift it further (trees, dense blobs)
  // the fractions were close enough, and the close root lifts it little
  // more at the cost of several roots. Twice, not more: on random bands
  // the searches before it give up after that anyway.
  uint64_t precise_after = 2;
  double precise_stall = 2;
  double precise_gap = 1e-7;
  int32_t precise_iterations = 20000;

  // --- The engine's long solves (exact/engine.cpp, EngineStop's slow) ---
  // Triangles from which a group with at least engine_long_density
  // triangles a cell (nearly every cell inside: a long band, a wide
  // region) has its solves' restarts move the primal weight
  // engine_long_follow of the way (on a log scale) to what the last stretch
  // measured, not half, and come artificially only once a stretch reaches
  // engine_long_restart of the iterations so far: there the prices settle
  // over many iterations, and a weight that swings, or restarts that cut a
  // stretch short, cost more than they save; a small group, or a tree of
  // clusters or a narrow band (fewer triangles a cell), settles sooner
  // under the usual rules.
  size_t engine_long_from = 16384;
  double engine_long_density = 1.7;
  double engine_long_follow = 0.3;
  double engine_long_restart = 0.6;

  // --- Cuts at a question (exact/asked_cuts.cpp) ---
  // Rounds of odd-cycle cuts at a hard question's state after its close
  // solve and the search with its room, the cuts per round, the iterations of each round's solve at
  // most (refute_iterations where the close solve's bound fell more than
  // asked_cut_far short of the budget), and the group's cut rows at most
  // as a share of its triangles: a question refuted by a lifted bound
  // against the rounds' solves where it is not, and rows that slow every
  // later solve. A question's cuts stay only where they lifted its bound
  // by asked_cut_keep: kept for the later questions, against rows that
  // move every later solve's fractions and help none. For the search for
  // cuts, fractions within asked_cut_whole of 1 are taken as 1 and those
  // below it raised to it.
  int asked_cut_rounds = 8;
  size_t asked_cuts = 2000;
  int32_t asked_cut_iterations = 1500;
  double asked_cut_far = 0.05;
  double asked_cut_keep = 0.05;
  double asked_cut_rows = 0.25;
  double asked_cut_whole = 0.02;

  // --- A question's windows (exact/windowed.cpp) ---
  // Triangles from which a group's questions try them: in a smaller
  // group (a tree's) the later tries cost little more than the windows.
  size_t local_from = 6000;
  // Triangles a cell at most: a tree's clusters (about 1.65) fit wide
  // windows that seldom answer, while bands (1.3 to 1.4) and blobs with
  // holes (1.45) are answered by them.
  double local_density = 1.5;
  // The open cells of each window breadth first from a question's cell,
  // tried in turn, with the steps of its programme at most per cell: a
  // yes along a band found in a table of a few thousand states a cell
  // against the look at a window too wide where bands cross.
  std::array<std::pair<int32_t, uint64_t>, 3> local_windows = {{{200, 256}, {600, 8192}, {1500, 16384}}};
  // A question's windows' steps at most in passes over the group.
  uint64_t local_passes = 128;
};

inline constexpr ExactTuning kTuning{};

}  // namespace tri
