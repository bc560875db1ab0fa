// The search's use of the strip's programmes (exact/strip.h): where a
// group is narrow in the order of its positions, or along an order from
// an end, its answer at once (after a short try of the search, which
// settles some bands sooner); where it is narrow from an end, its fewest
// cells and a list of them. At most a few thousand passes over the group;
// a wide group costs a look at its frontier, a few passes.
#include "exact/internal.h"

#include <algorithm>
#include <cstdint>

#include "exact/strip.h"

namespace tri::exact {

bool strip_count(const Group& g, uint64_t limit, Outcome& o, std::vector<CellState>& best) {
  if (g.tri.size() < kTuning.strip_from || o.steps >= limit) return false;
  uint64_t most = std::min(limit - o.steps, kTuning.strip_passes * (1 + g.tri.size()));
  StripResult r = strip_fewest(g.tri, g.first, g.list, most);
  o.steps += r.work;
  if (!r.done) return false;
  for (size_t c = 0; c < g.pos.size(); ++c) best[c] = r.del[c] ? kDeleted : kOpen;
  o.found = o.lower = r.fewest;
  o.solved = true;
  return true;
}

bool strip_answer(const Group& g, const ExactOptions& opt, Outcome& o, std::vector<int32_t>& positions) {
  if (g.tri.size() < opt.strip_from) return false;
  uint64_t most = std::min(opt.group_steps, kTuning.strip_passes * (1 + g.tri.size()));
  StripResult r = strip_first(g.tri, g.first, g.list, most);
  o.steps += r.work;
  if (!r.done) {
    uint64_t most_ranked = std::min(opt.group_steps, kTuning.ranked_passes * (1 + g.tri.size()));
    RankedPlan plan = ranked_plan(g.tri, g.first, g.list, most_ranked);
    if (!plan.fits) {
      o.steps += plan.look;
      return false;
    }
    // A band the search settles in a share of the programme's steps (a
    // full band of rows, whose colour class the second phase confirms at
    // once) goes to the search first; its steps are counted, not taken
    // from the budget.
    ExactOptions trial = opt;
    trial.strip_from = SIZE_MAX;
    trial.group_steps = std::min({opt.group_steps, plan.cost / kTuning.ranked_trial,
                                  kTuning.ranked_trial_passes * (1 + g.tri.size())});
    Outcome t = solve_group(g, trial, positions);
    if (t.solved) {
      t.steps += o.steps + plan.look;
      o = t;
      return true;
    }
    o.steps += t.steps;
    r = strip_ranked(plan, g.tri, g.first, g.list);
    o.steps += r.work;
  }
  if (!r.done) return false;
  for (size_t c = 0; c < g.pos.size(); ++c)
    if (r.del[c]) positions.push_back(g.pos[c]);
  o.found = o.lower = r.fewest;
  o.solved = true;
  return true;
}

}  // namespace tri::exact
