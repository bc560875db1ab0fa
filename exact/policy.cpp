// How one group is solved: the first phase counts the fewest cells
// from the smallest colour class down (or from the relaxation's bound
// up), the second decides the positions; the search first tries without
// the relaxation, and with the split bound first for a large group. The
// steps of a try that does not answer are counted, never the answer. At
// most the group's step budget, and the tries' steps, which the tuning
// table keeps to a few thousand passes over the group.
#include "exact/internal.h"

#include <algorithm>

namespace tri::exact {

// The fewest cells of a group within limit steps: o.found and o.lower
// meet when they are proven. best is the shortest list found.
Outcome count_group(const Group& g, uint64_t limit, std::vector<CellState>& best, Relaxation* relax,
                    uint64_t used) {
  Outcome o;
  int32_t size = 0;
  uint8_t smallest = smallest_class(g, size);
  best.resize(g.pos.size());
  for (size_t c = 0; c < g.pos.size(); ++c) best[c] = g.cls[c] == smallest ? kDeleted : kOpen;
  o.lower = root_bound(g);
  o.steps = used + 1 + g.tri.size();
  o.found = size;
  if (o.lower < o.found && strip_count(g, limit, o, best)) return o;
  std::vector<CellState> found;
  if (relax && o.lower < o.found) {
    // The relaxation's bound is close: ask for it, and one more each time
    // that fails; the first list found is then the shortest.
    std::vector<CellState> open(g.pos.size(), kOpen);
    // The rounding's steps are counted, not taken from the search's budget:
    // a list it finds is a shortcut, never a reason to give up sooner.
    auto root = [&] {
      RelaxBound b = relax_bound(*relax, g.tri, open, o.found - 1, kTuning.root_iterations);
      o.steps += b.work;
      o.lower = int32_t(std::max<int64_t>(o.lower, b.lower));
      if (o.lower < o.found) {
        uint64_t before = o.steps;
        relax_round(g, *relax, limit, o, best);
        o.spared += o.steps - before;
        limit += o.steps - before;
      }
    };
    root();
    // Searches that run long from the root's bound get, once, a closer
    // root before they go on, where the cuts barely lifted the bound: the
    // fractions they were found from were too rough.
    bool close = relax->model != nullptr || relax->lift >= kTuning.precise_stall;
    uint64_t until = std::min(limit, o.steps + kTuning.precise_after * o.steps);
    while (o.lower < o.found) {
      uint64_t cap = close ? limit : until;
      Search s = start_search(g, o.lower, cap, o.steps, false, relax);
      Found r = search(s, found, kAll);
      o.steps = s.steps;
      if (r == Found::kGaveUp && !close && cap < limit) {
        close = true;
        o.steps += relax_strengthen(*relax, g.tri, g.first, g.list, true);
        root();
        continue;
      }
      if (r == Found::kGaveUp) return o;
      if (r == Found::kYes) {
        best = found;
        o.found = o.lower;
        break;
      }
      ++o.lower;
    }
    o.solved = true;
    return o;
  }
  // Ask for one fewer until that fails.
  while (o.lower < o.found) {
    Search s = start_search(g, o.found - 1, limit, o.steps);
    Found r = search(s, found, kAll);
    o.steps = s.steps;
    if (r == Found::kGaveUp) return o;
    if (r == Found::kNo) break;
    best = found;
    o.found = 0;
    for (CellState st : best) o.found += st == kDeleted;
  }
  o.lower = o.found;
  o.solved = true;
  return o;
}

namespace {

// Keeps list in shortest when shortest holds none yet or a longer one.
// O(cells).
void keep_shorter(const Group& g, const std::vector<CellState>& list, std::vector<int32_t>* shortest) {
  if (!shortest) return;
  std::vector<int32_t> p;
  for (size_t c = 0; c < g.pos.size(); ++c)
    if (list[c] == kDeleted) p.push_back(g.pos[c]);
  if (shortest->empty() || p.size() < shortest->size()) *shortest = std::move(p);
}

// Solves one group with the steps from used up to limit, bounded by the
// relaxation when there is one; appends its positions when solved, and
// keeps the shortest list found in shortest when it gives up.
Outcome solve_with(const Group& g, uint64_t limit, uint64_t used, size_t memo_from, Relaxation* relax,
                   std::vector<int32_t>& positions, std::vector<int32_t>* shortest) {
  std::vector<CellState> best;
  Outcome o = count_group(g, limit, best, relax, used);
  if (!o.solved) {
    keep_shorter(g, best, shortest);
    return o;
  }
  // The positions, from the highest down; the witness stays a shortest
  // list should they run out of steps.
  Search s = start_search(g, o.found, limit + o.spared, o.steps, g.tri.size() >= memo_from, relax);
  Found r = decide_by_witness(s, best);
  o.steps = s.steps;
  o.solved = r != Found::kGaveUp;
  if (!o.solved) {
    keep_shorter(g, best, shortest);
    return o;
  }
  for (size_t c = 0; c < g.pos.size(); ++c)
    if (best[c] == kDeleted) positions.push_back(g.pos[c]);
  return o;
}

// Where a split proves the smallest colour class the fewest, the
// positions are decided within exactly that sum, bounded by the counts per
// part. False, with nothing appended, o.steps the work done and o.lower
// the split's sum, when no split reaches it or the decisions take more
// than limit steps: the group is then solved as without it.
bool solve_split(const Group& g, uint64_t limit, size_t memo_from, std::vector<int32_t>& positions, Outcome& o,
                 std::vector<int32_t>* shortest) {
  int32_t size = 0;
  uint8_t smallest = smallest_class(g, size);
  uint64_t used = 0;
  Split sp = best_split(g, limit, used);
  o.steps = used;
  o.lower = int32_t(std::max<int64_t>(0, sp.lower));
  if (sp.lower != size) return false;
  std::vector<CellState> best(g.pos.size());
  for (size_t c = 0; c < g.pos.size(); ++c) best[c] = g.cls[c] == smallest ? kDeleted : kOpen;
  // Within slabs a question's forced decisions run the length of its slab
  // at every node: the refuted states are too many to pay for keeping, and
  // the search from every cell settles the questions sooner than the
  // remembered states do near the cell. Where the slabs' counts bound the
  // questions too loosely (a band far wider than its slabs), the search
  // with the relaxation is sooner: they get a share of the steps first.
  uint64_t cap = sp.slabs ? std::min(limit, used + kTuning.slab_trial_passes * (1 + g.tri.size())) : limit;
  Search s = start_search(g, size, cap, used, g.tri.size() >= memo_from && !sp.slabs);
  SplitCount sc = split_count(sp);
  s.split = &sc;
  // A part that needs no cell keeps all of them.
  bool fits = true;
  for (size_t p = 0; p < sp.fewest.size() && fits; ++p)
    if (sp.fewest[p] == 0)
      for (int32_t k = sp.first[p]; k < sp.first[p + 1] && fits; ++k)
        fits = assign(s, sp.cells[size_t(k)], kKept);
  Found r = fits ? decide_by_witness(s, best) : Found::kGaveUp;
  o.steps = s.steps;
  if (r == Found::kGaveUp) {
    keep_shorter(g, best, shortest);
    return false;
  }
  o.solved = true;
  o.found = o.lower = size;
  for (size_t c = 0; c < g.pos.size(); ++c)
    if (best[c] == kDeleted) positions.push_back(g.pos[c]);
  return true;
}

// Solves one group within limit steps. A solve of the relaxation costs
// several passes over the group, and along bands the refuted states settle
// the questions sooner, so the search first goes without it for about a
// hundred nodes; a group that needs more is then solved again with it.
Outcome solve_unsplit(const Group& g, uint64_t limit, const ExactOptions& opt, std::vector<int32_t>& positions,
                      std::vector<int32_t>* shortest) {
  if (opt.relax == Relax::kNever || !worth_relaxing(g))
    return solve_with(g, limit, 0, opt.memo_from, nullptr, positions, shortest);
  uint64_t trial = opt.relax == Relax::kAlways ? 0 : std::min(limit, kTuning.relax_trial_passes * (1 + g.tri.size()));
  uint64_t used = 0;
  if (trial > 0) {
    Outcome o = solve_with(g, trial, 0, opt.memo_from, nullptr, positions, shortest);
    if (o.solved || trial == limit) return o;
    used = o.steps;
  }
  Relaxation relax = relaxation_of(g, used, limit, opt.team);
  return solve_with(g, limit, used, opt.memo_from, &relax, positions, shortest);
}

// Solves one group as solve_unsplit does, trying the split bound first. Where
// the packing already proves the fewest, the search without it goes first
// for a few dozen passes: along a band in the order of positions it
// settles a question of the second phase with the states refuted before in
// a node or two, while with the split the question's chain of forced
// decisions runs on until it meets a contradiction. The steps of a try
// that does not answer are counted, not taken from the budget, so that the
// answer and whether there is one never depend on it.
Outcome solve_split_first(const Group& g, const ExactOptions& opt, std::vector<int32_t>& positions,
                          std::vector<int32_t>* shortest) {
  uint64_t limit = opt.group_steps;
  int32_t size = 0;
  smallest_class(g, size);
  Outcome o;
  uint64_t tried = 0;
  if (root_bound(g) >= size) {
    uint64_t trial = std::min(limit, kTuning.split_trial_passes * (1 + g.tri.size()));
    o = solve_unsplit(g, trial, opt, positions, shortest);
    if (o.solved || trial == limit) return o;
    tried = o.steps;
  }
  bool split = solve_split(g, limit, opt.memo_from, positions, o, shortest);
  if (split) {
    o.steps += tried;
    return o;
  }
  tried += o.steps;
  int32_t proven = o.lower;
  o = solve_unsplit(g, limit, opt, positions, shortest);
  o.steps += tried;
  if (!o.solved) o.lower = std::max(o.lower, proven);
  return o;
}

}  // namespace

Outcome solve_group(const Group& g, const ExactOptions& opt, std::vector<int32_t>& positions,
                    std::vector<int32_t>* shortest) {
  Outcome strip;
  if (strip_answer(g, opt, strip, positions)) return strip;
  // The split bound where it may answer (exact/partition.h).
  Outcome o = g.tri.size() >= opt.split_from ? solve_split_first(g, opt, positions, shortest)
                                             : solve_unsplit(g, opt.group_steps, opt, positions, shortest);
  o.steps += strip.steps;
  return o;
}

}  // namespace tri::exact
