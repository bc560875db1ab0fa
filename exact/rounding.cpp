// Rounding, dropping, and the windows' exact repairs.
#include "exact/rounding.h"

#include <algorithm>
#include <numeric>

#include "exact/strip.h"
#include "exact/tuning.h"

namespace tri {

namespace {

// The window of up to size cells breadth first from the cells of from
// through every cell, only those free allows entering it (all of them
// when null). O(its cells' triangles, and as many more passed through.)
void reach(Window& w, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
           const std::vector<int32_t>& list, const std::vector<int32_t>& from, size_t size,
           const std::vector<uint8_t>* free) {
  // Raising the mark empties the stamped set without touching the arrays: a stamp counts only
  // while it equals the current mark.
  ++w.mark;
  w.cells.clear();
  w.reached.clear();
  // The search also ends after this many reached cells, so a start among cells that free rules out
  // cannot wander through the whole instance: one source and size 100 give at most 401.
  size_t most = from.size() + kPassedThrough * size;
  auto take = [&](int32_t u) {
    if (w.stamp[size_t(u)] == w.mark || w.cells.size() >= size || w.reached.size() >= most) return;
    w.stamp[size_t(u)] = w.mark;
    w.reached.push_back(u);
    if (!free || (*free)[size_t(u)]) w.cells.push_back(u);
  };
  for (int32_t c : from) take(c);
  // The reached list is its own queue and grows while it is walked, hence the index instead of an
  // iterator, which a reallocation would invalidate.
  for (size_t i = 0; i < w.reached.size() && w.cells.size() < size && w.reached.size() < most; ++i)
    for (int32_t k = first[size_t(w.reached[i])]; k < first[size_t(w.reached[i]) + 1]; ++k)
      for (int32_t u : tri[size_t(list[size_t(k)])]) take(u);
}

// What the window's cells must hit: the triangles the cells outside leave
// them, with each cell's list. O(its cells' triangles).
void fill(Window& w, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
          const std::vector<int32_t>& list, const std::vector<uint8_t>& del) {
  // A fresh mark is needed here because reach also stamped cells it merely passed through; from
  // now on a current stamp means a window cell, and its local number is valid.
  ++w.mark;
  for (size_t i = 0; i < w.cells.size(); ++i) {
    w.stamp[size_t(w.cells[i])] = w.mark;
    w.local[size_t(w.cells[i])] = int32_t(i);
  }
  w.tri.clear();
  for (int32_t v : w.cells)
    for (int32_t k = first[size_t(v)]; k < first[size_t(v) + 1]; ++k) {
      int32_t t = list[size_t(k)];
      // A triangle with several corners in the window turns up in several lists; the mark lets it
      // in once.
      if (w.seen[size_t(t)] == w.mark) continue;
      w.seen[size_t(t)] = w.mark;
      std::array<int32_t, 3> in{};
      int n = 0;
      bool hit = false;
      for (int32_t u : tri[size_t(t)]) {
        if (w.stamp[size_t(u)] == w.mark) in[size_t(n++)] = w.local[size_t(u)];
        else hit = hit || del[size_t(u)];
      }
      // A deleted corner outside already breaks the triangle. Deletions inside the window are
      // ignored, since those cells are to be decided anew.
      if (hit) continue;
      // The triangle came from a window cell's list, so n is at least 1 and slot j - 1 is filled:
      // corners 5 and 9 become {5, 9, 9}, a lone 5 becomes {5, 5, 5}.
      for (int j = n; j < 3; ++j) in[size_t(j)] = in[size_t(j - 1)];
      w.tri.push_back(in);
    }
  // The triangles of each window cell, each once.
  w.first.assign(w.cells.size() + 1, 0);
  // Counts go one slot up so that the running sum below turns them into list starts. In {5, 9, 9}
  // the last corner equals the second and is skipped.
  for (const auto& t : w.tri)
    for (int j = 0; j < 3; ++j)
      if (j == 0 || (t[size_t(j)] != t[0] && (j == 1 || t[2] != t[1]))) ++w.first[size_t(t[size_t(j)]) + 1];
  for (size_t i = 0; i < w.cells.size(); ++i) w.first[i + 1] += w.first[i];
  w.list.resize(size_t(w.first.back()));
  std::vector<int32_t> at(w.first.begin(), w.first.end() - 1);
  for (size_t t = 0; t < w.tri.size(); ++t) {
    const auto& u = w.tri[t];
    // This test must match the counting one above, or a list would spill into its neighbour's
    // range.
    for (int j = 0; j < 3; ++j)
      if (j == 0 || (u[size_t(j)] != u[0] && (j == 1 || u[2] != u[1]))) w.list[size_t(at[size_t(u[size_t(j)])]++)] = int32_t(t);
  }
}

}  // namespace

Window window_for(size_t cells, size_t triangles) {
  Window w;
  // Stamps start at 0 and each use raises the mark first, so nothing looks stamped in a new
  // window.
  w.local.resize(cells), w.stamp.assign(cells, 0), w.seen.assign(triangles, 0);
  return w;
}

void window_of(Window& w, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
               const std::vector<int32_t>& list, const std::vector<uint8_t>& del, const std::vector<int32_t>& from,
               size_t size, const std::vector<uint8_t>* free) {
  reach(w, tri, first, list, from, size, free);
  fill(w, tri, first, list, del);
}

int64_t solve_window(Window& w, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                     const std::vector<int32_t>& list, std::vector<uint8_t>& del, int64_t spare, uint64_t cap,
                     uint64_t most, uint64_t& used, bool narrow) {
  fill(w, tri, first, list, del);
  // A window that is no strip is refused after a look.
  uint64_t left = std::min(most - std::min(most, used), cap);
  // The inner minimum keeps the subtraction from wrapping once used has passed most: with most
  // 1000 and used 1200, left is 0.
  StripResult r = narrow ? strip_ranked(w.tri, w.first, w.list, left) : strip_fewest(w.tri, w.first, w.list, left);
  used += r.work;
  if (!r.done) return kRefused;
  int64_t inside = 0;
  for (int32_t v : w.cells) inside += del[size_t(v)];
  // With 12 deleted inside and spare 0, a fewest of 13 is refused with del untouched, 12 is taken
  // and returns 0, and 11 returns -1.
  if (r.fewest > inside + spare) return kRefused;
  for (size_t i = 0; i < w.cells.size(); ++i) del[size_t(w.cells[i])] = r.del[i];
  return r.fewest - inside;
}

int64_t repair_window(Window& w, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                      const std::vector<int32_t>& list, std::vector<uint8_t>& del, const std::vector<int32_t>& from,
                      size_t size, int64_t spare, uint64_t cap, uint64_t most, uint64_t& used,
                      const std::vector<uint8_t>* free) {
  reach(w, tri, first, list, from, size, free);
  // The search is charged before solving, so it shortens the steps the programme gets.
  used += 8 * w.reached.size();
  return solve_window(w, tri, first, list, del, spare, cap, most, used, false);
}

std::vector<uint8_t> round_cover(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                                 const std::vector<int32_t>& list, const std::vector<double>& x, int64_t target,
                                 uint64_t most, uint64_t& work) {
  size_t n = first.size() - 1;
  std::vector<uint8_t> del(n);
  for (size_t c = 0; c < n; ++c) del[c] = x[c] >= 0.5;
  // Deletions take effect at once, so a later triangle sharing the cell needs none of its own.
  for (const auto& t : tri)
    if (!del[size_t(t[0])] && !del[size_t(t[1])] && !del[size_t(t[2])])
      del[size_t(*std::max_element(t.begin(), t.end(), [&](int32_t a, int32_t b) { return x[size_t(a)] < x[size_t(b)]; }))] = 1;
  std::vector<int32_t> by(n);
  std::iota(by.begin(), by.end(), 0);
  // The stable sort settles equal fractions by cell number, which keeps the result deterministic.
  std::stable_sort(by.begin(), by.end(), [&](int32_t a, int32_t b) { return x[size_t(a)] < x[size_t(b)]; });
  for (int32_t c : by) {
    if (!del[size_t(c)]) continue;
    bool needed = false;
    for (int32_t k = first[size_t(c)]; k < first[size_t(c) + 1] && !needed; ++k) {
      const auto& t = tri[size_t(list[size_t(k)])];
      // Cell c is itself still deleted here, so a sum of 1 means it alone breaks this triangle.
      // Dropped cells leave del at once, so two cells cannot both rely on each other.
      needed = del[size_t(t[0])] + del[size_t(t[1])] + del[size_t(t[2])] == 1;
    }
    del[size_t(c)] = needed;
  }
  uint64_t used = 4 * (n + tri.size());
  int64_t count = std::count(del.begin(), del.end(), uint8_t(1));
  Window w = window_for(n, tri.size());
  std::vector<int32_t> from(1);
  size_t sizes = kTuning.window_cells.size();
  int64_t before = count;
  for (int round = 0; round < kTuning.window_rounds && count > target && used < most; ++round) {
    // Each size in turn; once every size has had a round that took no
    // cell, none will.
    if (round % int(sizes) == 0) {
      // Swaps of equal length leave count as it was, so they do not keep the rounds going.
      if (round > 0 && count == before) break;
      before = count;
    }
    size_t size = size_t(kTuning.window_cells[size_t(round) % sizes]);
    // Starts a quarter of the size apart let windows overlap, 25 cells for size 100; the minimum
    // of 1 keeps sizes below 4 moving.
    for (size_t c = 0; c < n && count > target && used < most; c += std::max<size_t>(1, size / 4)) {
      // Taken when no longer: a list as short moved elsewhere opens other windows.
      from[0] = int32_t(c);
      int64_t change = repair_window(w, tri, first, list, del, from, size, 0, kTuning.window_steps * size, most, used);
      // kRefused is the largest int64_t, so adding it would overflow; other changes are at most 0
      // because spare is 0.
      if (change != kRefused) count += change;
    }
  }
  work += used;
  return del;
}

}  // namespace tri
