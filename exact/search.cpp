// The exact search's public entry: the groups solved on the threads and
// joined in their order, the lower bound of check_answer, and the two
// triangle tests the exact programs check their answers with. The work is
// the groups' (exact/policy.cpp), plus O(n log n) to build them.
#include "exact/search.h"

#include <algorithm>
#include <atomic>

#include "exact/internal.h"
#include "lattice/triangle.h"
#include "text/progress.h"

namespace tri {

bool has_triangle(const CellSet& s, TriangleTest test) {
  bool found = false;
  for_each_cell(s, [&](Cell p) {
    if (found) return;
    if (test == TriangleTest::kSixDirections) {
      unsigned word = 0;
      for (int d = 0; d < 6 && !found; ++d) {
        Cell q;
        if (!around(p, d, q) || !contains(s, q)) continue;
        if (d >= 1 && (word >> (d - 1)) & 1) found = true;
        word |= 1u << d;
      }
      if ((word & 0x21) == 0x21) found = true;
    } else {
      found = anchored(around_mask(s, p));
    }
  });
  return found;
}

ExactResult exact_cover(const std::vector<Cell>& xy, const ExactOptions& options) {
  ExactResult res;
  unsigned threads = std::max(options.threads, 1u);
  std::vector<exact::Group> groups = exact::make_groups(xy, threads);
  res.groups = int32_t(groups.size());
  // Share done by cells, so that one giant group shows as the work it is.
  uint64_t cells = 0;
  for (const exact::Group& g : groups) {
    cells += g.pos.size();
    res.largest = std::max(res.largest, int32_t(g.pos.size()));
  }
  progress_phase("searching", cells);
  // A group's outcome depends on nothing outside it, so the threads take
  // the groups in their order, each as it comes free, and the outcomes are
  // joined in that order: the result is the same for every thread count.
  // A group after the first one given up on only counts with its bounds,
  // so none is started once one before it has been given up on.
  std::vector<exact::Outcome> outcome(groups.size());
  std::vector<std::vector<int32_t>> positions(threads);
  std::atomic<size_t> failed{groups.size()};
  std::atomic<uint64_t> done{0};
  exact::on_threads(threads, groups.size(), [&](size_t i, size_t w) {
    if (i >= failed.load()) return false;
    outcome[i] = exact::solve_group(groups[i], options, positions[w]);
    for (size_t f = failed.load(); !outcome[i].solved && i < f && !failed.compare_exchange_weak(f, i);) {
    }
    progress_done(done += groups[i].pos.size());
    return true;
  });
  size_t first_failed = failed.load();
  for (size_t i = 0; i < groups.size(); ++i) {
    if (i <= first_failed) {
      res.steps += outcome[i].steps;
      res.found += outcome[i].found;
      res.lower += outcome[i].lower;
    } else {
      // Past the group given up on: its bounds only, to say how far off
      // the shortest list found may be.
      int32_t size = 0;
      exact::smallest_class(groups[i], size);
      res.found += size;
      res.lower += exact::root_bound(groups[i]);
    }
  }
  if (first_failed < groups.size()) return res;
  for (const std::vector<int32_t>& p : positions) res.positions.insert(res.positions.end(), p.begin(), p.end());
  std::sort(res.positions.begin(), res.positions.end());
  res.solved = true;
  return res;
}

int64_t cover_lower_bound(const std::vector<Cell>& xy, uint64_t nodes) {
  int64_t lower = 0;
  std::vector<CellState> best;
  for (const exact::Group& g : exact::make_groups(xy, 1)) {
    // A search step costs a pass over the group: a very large group gets
    // its packing bound only.
    uint64_t limit = g.tri.size() <= kTuning.lower_search_most ? nodes * (1 + g.tri.size()) : 0;
    exact::Outcome o = exact::count_group(g, limit, best);
    if (!o.solved && exact::worth_relaxing(g)) {
      // Not proven: the relaxation's bound, which is seldom below the
      // packing's.
      uint64_t work = 0;
      Relaxation r = exact::relaxation_of(g, work);
      std::vector<CellState> open(g.pos.size(), CellState::kOpen);
      RelaxBound b = relax_bound(r, g.tri, open, INT32_MAX, kTuning.root_iterations);
      o.lower = int32_t(std::max<int64_t>(o.lower, b.lower));
    }
    // Not proven: the sum of a split, which along a band reaches the
    // fewest where no packing does (exact/partition.h).
    if (!o.solved) {
      uint64_t work = 0;
      o.lower = int32_t(std::max<int64_t>(o.lower, exact::best_split(g, UINT64_MAX, work).lower));
    }
    lower += o.lower;
  }
  return lower;
}

}  // namespace tri
