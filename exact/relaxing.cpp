// The search's use of the linear relaxation (exact/relax.h): which groups
// are worth it, building one with its cuts, bounding a node and deciding
// cells by it, the most fractional cell to branch on, and a list rounded
// from its fractions. A solve costs its solver's iterations plus a pass
// over the group.
#include "exact/internal.h"

#include <algorithm>

#include "exact/rounding.h"
#include "exact/swaps.h"

namespace tri::exact {

// Solves the relaxation in the current state, within iterations steps:
// false when its bound exceeds the budget or a cell it decides
// contradicts the others, else those cells are decided (their triangles
// then need no search).
bool relax_fix(Search& s, int32_t iterations) {
  RelaxBound b = relax_bound(*s.relax, s.g->tri, s.status, s.budget, iterations);
  s.steps += b.work;
  if (b.lower > s.budget) return false;
  for (int32_t c : b.keep)
    if (!assign(s, c, kKept)) return false;
  for (int32_t c : b.del)
    if (!assign(s, c, kDeleted)) return false;
  return true;
}

// The free cell whose fraction in the relaxation is furthest from 0 and
// 1, or -1 when every free fraction is whole.
int32_t relax_pick(const Search& s) {
  int32_t best = -1;
  double far = kTuning.whole;
  for (size_t c = 0; c < s.status.size(); ++c) {
    if (s.status[c] != kOpen) continue;
    double x = s.relax->value[c];
    double f = std::min(x, 1 - x);
    if (f <= kTuning.whole) continue;
    if (f > far) far = f, best = int32_t(c);
  }
  return best;
}

// Whether a group is worth the relaxation: the packing does not already
// prove the smallest colour class, and the group
// is neither so small that the search alone settles it at once nor so
// large that one solve takes longer than the search.
bool worth_relaxing(const Group& g) {
  if (!relax_ready() || g.tri.size() < kTuning.relax_fewest || g.tri.size() > kTuning.relax_most) return false;
  int32_t size = 0;
  smallest_class(g, size);
  return root_bound(g) < size;
}

// The group's relaxation with the cuts its root calls for; adds the work
// to steps. A solve of a large group may take no more than a share of the
// steps left below limit, so that the first one cannot spend the budget:
// stopped early its bound is weaker, never wrong.
Relaxation relaxation_of(const Group& g, uint64_t& steps, uint64_t limit, Team* team) {
  Relaxation r = make_relaxation(int32_t(g.pos.size()), g.tri);
  r.engine.team = team;
  uint64_t pass = (g.tri.size() + g.pos.size()) / 2 + 1;
  uint64_t left = limit > steps ? limit - steps : 0;
  r.most = int32_t(std::clamp<uint64_t>(left / (kTuning.relax_share * pass), uint64_t(kTuning.engine_least),
                                        uint64_t(INT32_MAX)));
  steps += relax_strengthen(r, g.tri, g.first, g.list);
  // The first solve toward a budget may go on longer: a bound just short
  // of a list is often carried past.
  r.patient = true;
  return r;
}

// A list rounded from the relaxation's last fractions, kept in best when
// shorter than o.found; its steps, at most some thousands of passes over
// the group, are added to o.steps.
void relax_round(const Group& g, const Relaxation& r, uint64_t limit, Outcome& o, std::vector<CellState>& best) {
  if (o.steps >= limit) return;
  uint64_t most = std::min(limit - o.steps, kTuning.window_passes * (1 + g.tri.size()));
  std::vector<uint8_t> del = round_cover(g.tri, g.first, g.list, r.value, o.lower, most, o.steps);
  shorten_cover(g.tri, g.first, g.list, r.value, o.lower, kTuning.swap_passes * (1 + g.tri.size()), del, o.steps);
  int32_t count = int32_t(std::count(del.begin(), del.end(), uint8_t(1)));
  if (count >= o.found) return;
  for (size_t c = 0; c < g.pos.size(); ++c) best[c] = del[c] ? kDeleted : kOpen;
  o.found = count;
}

}  // namespace tri::exact
