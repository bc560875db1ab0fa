// A question's yes found near its cell: the witness with the decisions
// the kept cell forced, and the open cells breadth first from those
// solved exactly by the strip's programme along its narrowest order
// (exact/rounding.h's windows) with every other cell as the witness has
// it, in windows of growing size. Along a band a window is a short
// strip, so the list a question needs, which moves the witness's pattern
// along the band to where it has room, costs a table of some thousand
// states a cell rather than a close solve of the relaxation. A list it
// reaches is checked at every triangle it changes, and within the budget.
// O(the windows' cells and their triangles) plus their table updates,
// and once per search O(cells + triangles) for the scratch.
#include "exact/internal.h"

#include <algorithm>

namespace tri::exact {

namespace {

// Sets, for the cells the largest window may reach from the cells of from
// and the corners of their triangles, del and free as the witness and
// the state have them, noting each in touched. O(those cells' triangles).
void note_near(Search& s, const std::vector<CellState>& witness, const std::vector<int32_t>& from) {
  const Group& g = *s.g;
  Windows& k = s.windows;
  auto note = [&](int32_t u) {
    if (k.touched.empty() || k.touched.back() != u) k.touched.push_back(u);
    k.free[size_t(u)] = s.status[size_t(u)] == kOpen;
    k.del[size_t(u)] = s.status[size_t(u)] == kDeleted || (k.free[size_t(u)] && witness[size_t(u)] == kDeleted);
  };
  size_t most = 0;
  for (auto [size, per_cell] : kTuning.local_windows) most = std::max(most, size_t(size));
  // The same breadth first order as the windows' (exact/rounding.cpp), over
  // every cell: each window reaches a prefix of it.
  Window& w = k.w;
  ++w.mark;
  w.reached.clear();
  size_t cap = from.size() + kPassedThrough * most;
  auto take = [&](int32_t u) {
    if (w.stamp[size_t(u)] == w.mark || w.reached.size() >= cap) return;
    w.stamp[size_t(u)] = w.mark;
    w.reached.push_back(u);
  };
  for (int32_t c : from) take(c);
  for (size_t i = 0; i < w.reached.size() && w.reached.size() < cap; ++i)
    for (int32_t j = g.first[size_t(w.reached[i])]; j < g.first[size_t(w.reached[i]) + 1]; ++j)
      for (int32_t u : g.tri[size_t(g.list[size_t(j)])]) take(u);
  for (int32_t v : w.reached)
    for (int32_t j = g.first[size_t(v)]; j < g.first[size_t(v) + 1]; ++j)
      for (int32_t u : g.tri[size_t(g.list[size_t(j)])]) note(u);
  s.steps += 4 * w.reached.size();
}

}  // namespace

bool window_witness(Search& s, const std::vector<CellState>& witness, size_t mark, std::vector<CellState>& out) {
  const Group& g = *s.g;
  Windows& k = s.windows;
  if (k.del.empty()) {
    k.w = window_for(g.pos.size(), g.tri.size());
    k.del.assign(g.pos.size(), 0), k.free.assign(g.pos.size(), 0);
    s.steps += g.pos.size() + g.tri.size();
  }
  // The windows grow from the cells decided against the witness: the
  // question's cell and those its keeping forced. The witness holds the
  // budget's cells at most, so the list tried holds at most count.
  std::vector<int32_t> from;
  int64_t count = s.budget;
  for (size_t i = mark; i < s.trail.size(); ++i) {
    int32_t u = s.trail[i];
    bool del = s.status[size_t(u)] == kDeleted;
    if (del == (witness[size_t(u)] == kDeleted)) continue;
    from.push_back(u);
    count += del ? 1 : -1;
  }
  k.touched.clear();
  note_near(s, witness, from);
  bool found = false;
  uint64_t end = s.steps + kTuning.local_passes * (1 + g.tri.size());
  for (auto [size, per_cell] : kTuning.local_windows) {
    if (s.steps >= s.limit) break;
    uint64_t used = 0;
    window_of(k.w, g.tri, g.first, g.list, k.del, from, size_t(size), &k.free);
    used += 8 * k.w.reached.size();
    // The question's windows together within a share of passes over the
    // group: a narrow group (a tree) fits wide windows whose tables cost
    // more than the question's later tries.
    uint64_t cap = std::min(per_cell * uint64_t(size), end - std::min(end, s.steps));
    int64_t change = solve_window(k.w, g.tri, g.first, g.list, k.del, s.budget - count, cap, s.limit - s.steps, used, true);
    s.steps += used;
    if (change == kRefused) continue;
    count += change;
    // Only the triangles at the cells that changed can have lost their hit.
    auto hit = [&](const std::array<int32_t, 3>& t) { return k.del[size_t(t[0])] || k.del[size_t(t[1])] || k.del[size_t(t[2])]; };
    bool hits = true;
    for (const std::vector<int32_t>* cells : {&from, &k.w.cells})
      for (int32_t v : *cells)
        for (int32_t j = g.first[size_t(v)]; j < g.first[size_t(v) + 1] && hits; ++j) hits = hit(g.tri[size_t(g.list[size_t(j)])]);
    s.steps += 2 * (from.size() + k.w.cells.size());
    if (!hits || count > s.budget) break;
    out = witness;
    s.steps += g.pos.size();
    for (int32_t u : from) out[size_t(u)] = s.status[size_t(u)];
    for (int32_t u : k.w.cells) out[size_t(u)] = k.del[size_t(u)] ? kDeleted : kKept;
    found = true;
    break;
  }
  for (int32_t u : k.touched) k.del[size_t(u)] = k.free[size_t(u)] = 0;
  return found;
}

}  // namespace tri::exact
