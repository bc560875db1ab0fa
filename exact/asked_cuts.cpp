// Cuts at a question: odd-cycle cuts found from the fractions of the
// relaxation solved in a question's state (its cell kept, the decisions
// so far). Every list satisfies them, whatever state they were found in,
// so those that lift the bound stay in the group's relaxation for the
// rest of the phase, within a cap on its rows. Where the close solve with
// the cell kept stays below the budget plus one, a search from that state
// branches for 10^8 steps and more; in a dense blob a round or two of
// cuts often lifts the bound past the budget at once. A round costs a
// search for cuts (about the cells' neighbourhoods per fractional cell)
// and a solve of at most as many iterations as the close solve before it.
#include "exact/internal.h"

#include <algorithm>

namespace tri::exact {

bool cuts_refute(Search& s, RelaxPoint& proof, double bound) {
  const Group& g = *s.g;
  Relaxation& r = *s.relax;
  uint64_t pass = (g.tri.size() + g.pos.size()) / 2 + 1;
  size_t cap = size_t(double(g.tri.size()) * kTuning.asked_cut_rows);
  // A bound well below the budget may need a long solve to pass it once
  // the cuts are in (a band's partial row); one just short of it seldom
  // passes it, whatever the solve's length.
  int32_t iterations =
      double(s.budget) - bound > kTuning.asked_cut_far ? kTuning.refute_iterations : kTuning.asked_cut_iterations;
  // Cuts that barely lift the bound only slow the later solves and move
  // their fractions: they go, and the relaxation is left as it was.
  size_t before = r.cuts.size();
  double start = bound;
  RelaxPoint point = point_of(r);
  std::vector<double> price = r.price, value = r.value;
  int32_t warm = r.warm;
  auto fail = [&] {
    if (bound - start >= kTuning.asked_cut_keep) return false;
    relax_drop_cuts(r, g.tri.size(), before);
    start_from(r, point);
    r.price = std::move(price), r.value = std::move(value), r.warm = warm;
    if (!proof.y.empty()) proof.y.resize(r.engine.y.size());
    return false;
  };
  for (int round = 0; round < kTuning.asked_cut_rounds && r.cuts.size() < cap; ++round) {
    uint64_t left = s.limit > s.steps ? s.limit - s.steps : 0;
    int32_t most = int32_t(std::min<uint64_t>(left / (kTuning.refute_share * pass), uint64_t(iterations)));
    if (most <= 0) return fail();
    // Fractions near 1 taken as 1 and those near 0 raised, as at the root,
    // but less: the cuts that lift a question's bound run through more
    // cells near 0 than the root's. A cut these violate, the fractions do.
    std::vector<double> x = r.value;
    double whole = kTuning.asked_cut_whole;
    for (double& v : x) v = v < whole ? whole : v > 1 - whole ? 1.0 : v;
    std::vector<Cut> cuts =
        odd_cycle_cuts(g.tri, g.first, g.list, x, std::min(kTuning.asked_cuts, cap - r.cuts.size()));
    s.steps += 8 * g.pos.size();
    if (cuts.empty()) return fail();
    relax_add_cuts(r, cuts);
    // The last proof's point goes on with the new rows unpriced.
    if (!proof.y.empty()) proof.y.resize(r.engine.y.size(), 0.0);
    int32_t was = r.warm, cap_most = r.most;
    r.warm = r.most = most;
    RelaxBound b = relax_bound(r, g.tri, s.status, s.budget, most);
    r.warm = was, r.most = cap_most;
    s.steps += b.work;
    if (b.lower > s.budget) {
      proof = point_of(r);
      return true;
    }
    if (b.exact < bound + kTuning.cut_lift) return fail();
    bound = b.exact;
  }
  return fail();
}

}  // namespace tri::exact
