// The exact search's public entry: the groups solved on the threads and
// joined in their order, the lower bound the exact programs and
// check_answer name, and the two triangle tests the exact programs check
// their answers with. The work is the groups' (exact/policy.cpp), plus
// O(n log n) to build and order them.
#include "exact/search.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

#include "exact/internal.h"
#include "exact/shown.h"
#include "lattice/walk.h"
#include "text/team.h"
#include "text/threads.h"

namespace tri {

bool has_triangle(const CellSet& s, TriangleTest test) {
  if (test == TriangleTest::kAnchoredPairs) return has_triangle(s);  // each member's anchored triangles
  bool found = false;
  for_each_cell(s, [&](Cell p) {
    if (found) return;
    unsigned word = 0;
    for (int d = 0; d < 6 && !found; ++d) {
      Cell q;
      if (!around(p, d, q) || !contains(s, q)) continue;
      if (d >= 1 && (word >> (d - 1)) & 1) found = true;
      word |= 1u << d;
    }
    if ((word & 0x21) == 0x21) found = true;
  });
  return found;
}

using namespace exact;

namespace {

// Whether deleting the positions of list leaves none of g's triangles.
// O(cells + triangles).
bool covers(const Group& g, const std::vector<int32_t>& list) {
  std::vector<int32_t> sorted(list);
  std::sort(sorted.begin(), sorted.end());
  std::vector<uint8_t> gone(g.pos.size(), 0);
  for (size_t c = 0; c < g.pos.size(); ++c) gone[c] = std::binary_search(sorted.begin(), sorted.end(), g.pos[c]);
  for (const auto& t : g.tri)
    if (!gone[size_t(t[0])] && !gone[size_t(t[1])] && !gone[size_t(t[2])]) return false;
  return true;
}

// The positions of g's smallest colour class, a list that always covers.
std::vector<int32_t> smallest_list(const Group& g) {
  int32_t size = 0;
  uint8_t cls = smallest_class(g, size);
  std::vector<int32_t> list;
  for (size_t c = 0; c < g.pos.size(); ++c)
    if (g.cls[c] == cls) list.push_back(g.pos[c]);
  return list;
}

}  // namespace

ExactResult exact_cover(const std::vector<Cell>& xy, const ExactOptions& options) {
  ExactResult res;
  unsigned threads = std::max(options.threads, 1u);
  std::vector<exact::Group> groups = exact::make_groups(xy, threads);
  res.groups = int32_t(groups.size());
  for (const Group& g : groups) res.largest = std::max(res.largest, int32_t(g.pos.size()));
  Shown shown;
  show_search(shown, groups.size(), threads);
  // A group's outcome depends on nothing outside it, so the threads take
  // the groups in any order, each as it comes free, and the outcomes are
  // joined in the groups' order: the result is the same for every thread
  // count. They take the largest first, so that it starts at once, and a
  // thread that finds none left helps with its relaxation's passes.
  // Every group is searched, also after one given up on, so that the bound
  // and the shortest list found are the instance's, whoever asks.
  std::vector<size_t> order(groups.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return groups[a].tri.size() > groups[b].tri.size(); });
  Team team;
  size_t most = groups.empty() ? 0 : groups[order[0]].tri.size();
  team.seats = unsigned(std::min<size_t>(threads, most / kTuning.engine_team_rows));
  bool shared = team.seats > 1 && most >= kTuning.engine_team_from;
  std::vector<Outcome> outcome(groups.size());
  std::vector<std::vector<int32_t>> positions(threads), shortest(threads);
  std::atomic<bool> failed{false};
  std::atomic<size_t> next{0};
  auto work = [&](size_t w) {
    for (size_t j; (j = next.fetch_add(1)) < groups.size();) {
      size_t i = order[j];
      ExactOptions o = options;
      o.team = shared && j == 0 ? &team : nullptr;
      o.group_steps = group_budget(options, groups[i].pos.size());
      begin_group(shown, w, o.group_steps);
      std::vector<int32_t> list;
      outcome[i] = solve_group(groups[i], o, positions[w], &list);
      if (shared && j == 0) close(team);
      if (!outcome[i].solved) {
        // The shortest list found answers a group given up on; should it
        // leave a triangle, the smallest colour class does.
        if (!covers(groups[i], list)) list = smallest_list(groups[i]);
        outcome[i].found = int32_t(list.size());
        if (options.anytime) shortest[w].insert(shortest[w].end(), list.begin(), list.end());
        failed = true;
      }
      end_group(shown, w);
    }
    if (shared) help(team);
  };
  std::vector<std::thread> pool;
  for (size_t w = 1; w < threads && spawn(pool, work, w); ++w) {
  }
  work(0);
  for (std::thread& th : pool) th.join();
  for (size_t i = 0; i < groups.size(); ++i) {
    const Outcome& o = outcome[i];
    res.steps += o.steps;
    res.found += o.found;
    res.lower += o.lower;
    if (!o.solved && res.budget == 0) res.budget = group_budget(options, groups[i].pos.size());
  }
  res.solved = !failed;
  if (failed && !options.anytime) return res;
  for (const std::vector<int32_t>& p : positions) res.positions.insert(res.positions.end(), p.begin(), p.end());
  for (const std::vector<int32_t>& p : shortest) res.positions.insert(res.positions.end(), p.begin(), p.end());
  std::sort(res.positions.begin(), res.positions.end());
  return res;
}

uint64_t group_budget(const ExactOptions& options, size_t cells) {
  uint64_t least = options.group_steps;
  if (options.steps_per_cell == 0) return least;
  uint64_t most = std::max(least, options.steps_most);
  uint64_t grown = cells > most / options.steps_per_cell ? most : uint64_t(cells) * options.steps_per_cell;
  return std::clamp(grown, least, most);
}

ExactOptions budget_options(uint64_t given) {
  if (given) return {.group_steps = given};
  return {.group_steps = kTuning.max_steps, .steps_per_cell = kTuning.steps_per_cell};
}

int64_t cover_lower_bound(const std::vector<Cell>& xy, const ExactOptions& options) {
  ExactOptions o = options;
  o.anytime = false;
  return exact_cover(xy, o).lower;
}

}  // namespace tri
