// The second phase: the positions from the highest down against a
// witness, a shortest list that agrees with the decisions so far. A cell
// the witness keeps costs nothing; one it deletes is settled by a swap,
// a repair near it, or a branch and bound asking whether it can be kept.
// At most one search per cell.
#include "exact/internal.h"

#include <algorithm>

namespace tri::exact {

namespace {

// A cell the witness keeps and no decision keeps that meets every
// triangle the witness hits at c alone, or -1: the witness with c kept and
// that cell deleted instead is as short and agrees with the decisions, so
// the question on c is answered without a search. O(1).
int32_t swap_for(const Search& s, const std::vector<CellState>& witness, int32_t c) {
  const Group& g = *s.g;
  int32_t first = -1;  // a triangle the witness hits at c alone
  for (int32_t k = g.first[size_t(c)]; k < g.first[size_t(c) + 1] && first < 0; ++k) {
    int32_t t = g.list[size_t(k)];
    bool alone = true;
    for (int32_t u : g.tri[size_t(t)]) alone = alone && (u == c || witness[size_t(u)] != kDeleted);
    if (alone) first = t;
  }
  if (first < 0) return -1;
  for (int32_t d : g.tri[size_t(first)]) {
    if (d == c || s.status[size_t(d)] == kKept || witness[size_t(d)] == kDeleted) continue;
    bool meets = true;
    for (int32_t k = g.first[size_t(c)]; k < g.first[size_t(c) + 1] && meets; ++k) {
      const auto& t = g.tri[size_t(g.list[size_t(k)])];
      bool alone = true;
      for (int32_t u : t) alone = alone && (u == c || witness[size_t(u)] != kDeleted);
      if (alone) meets = t[0] == d || t[1] == d || t[2] == d;
    }
    if (meets) return d;
  }
  return -1;
}

// Whether a list as short as the witness keeps c and differs from it only
// near c: every free cell further than a few triangles from c is decided
// as the witness has it, and a short search settles the rest. A yes gives
// the new witness in out; a no proves nothing. O(cells + a few passes).
bool repair_near(Search& s, const std::vector<CellState>& witness, int32_t c, std::vector<CellState>& out) {
  const Group& g = *s.g;
  size_t mark = s.trail.size();
  // The cells within a few triangles of c.
  if (s.repair.stamp.empty()) s.repair.stamp.assign(g.pos.size(), 0);
  ++s.repair.mark;
  std::vector<int32_t> near{c};
  s.repair.stamp[size_t(c)] = s.repair.mark;
  for (size_t i = 0, end = 1, depth = 0; i < near.size(); ++i) {
    if (i == end) {
      if (++depth == size_t(kTuning.repair_radius)) break;
      end = near.size();
    }
    for (int32_t k = g.first[size_t(near[i])]; k < g.first[size_t(near[i]) + 1]; ++k)
      for (int32_t u : g.tri[size_t(g.list[size_t(k)])])
        if (s.repair.stamp[size_t(u)] != s.repair.mark) s.repair.stamp[size_t(u)] = s.repair.mark, near.push_back(u);
  }
  bool ok = assign(s, c, kKept);
  for (size_t u = 0; u < g.pos.size() && ok; ++u)
    if (s.status[u] == kOpen && s.repair.stamp[u] != s.repair.mark)
      ok = assign(s, int32_t(u), witness[u] == kDeleted ? kDeleted : kKept);
  Found r = Found::kNo;
  if (ok) {
    uint64_t limit = s.limit;
    Relaxation* relax = s.relax;
    s.limit = std::min(limit, s.steps + kTuning.repair_passes * (1 + g.tri.size()));
    s.relax = nullptr;
    r = search(s, out, mark);
    s.limit = limit;
    s.relax = relax;
  }
  undo_to(s, mark);
  return r == Found::kYes;
}

}  // namespace

// The positions against a witness, a list of the fewest cells that agrees
// with every decision so far: from the highest position down, a cell the
// witness keeps is kept at no cost; for one it deletes, a search by
// triangle asks whether some list of that length keeps it given the
// decisions, and its list becomes the witness, or else the cell is
// deleted. Each cell is asked about once, so the work is at most the
// number of cells times one search; the witness ends as the answer.
Found decide_by_witness(Search& s, std::vector<CellState>& witness) {
  const Group& g = *s.g;
  std::vector<CellState> found;
  // What the relaxation decides holds for every list of this length, so
  // it stands for the whole phase; it is asked again after each cell the
  // witness could not keep, as the bound is then tighter.
  if (s.relax && !relax_fix(s)) return Found::kGaveUp;
  for (size_t c = 0; c < g.pos.size(); ++c) {
    if (s.status[c] != kOpen) continue;
    size_t mark = s.trail.size();
    if (witness[c] != kDeleted) {
      assign(s, int32_t(c), kKept);
      continue;
    }
    int32_t d = swap_for(s, witness, int32_t(c));
    if (d >= 0) {
      witness[c] = kKept;
      witness[size_t(d)] = kDeleted;
      assign(s, int32_t(c), kKept);
      continue;
    }
    // Only where the questions are hard enough to pay for the attempt:
    // along a band its cost would add a pass per question.
    if (s.relax && repair_near(s, witness, int32_t(c), found)) {
      witness = found;
      assign(s, int32_t(c), kKept);
      continue;
    }
    Found r = Found::kNo;
    if (assign(s, int32_t(c), kKept)) {
      // Dominance near the cells just decided first, which with the
      // states already refuted settles a question along a band or ring in
      // a few steps; within the cost of a few passes over the group, else
      // from every cell, as the search within one group of many cells
      // then takes fewer nodes.
      uint64_t limit = s.limit;
      s.limit = std::min(limit, s.steps + kTuning.question_passes * (1 + g.tri.size()));
      r = s.memo.on ? search(s, found, mark) : Found::kGaveUp;
      s.limit = limit;
      if (r == Found::kGaveUp && s.steps <= limit) {
        undo_to(s, mark);
        // Following the witness wherever the question leaves it free
        // finds a list near it first: a yes then costs a dive, not a tree.
        s.guide = &witness;
        r = assign(s, int32_t(c), kKept) ? search(s, found, kAll) : Found::kNo;
        s.guide = nullptr;
      }
    }
    undo_to(s, mark);
    if (r == Found::kGaveUp) return r;
    if (r == Found::kYes) {
      witness = found;
      assign(s, int32_t(c), kKept);
    } else {
      assign(s, int32_t(c), kDeleted);
      if (s.relax && !relax_fix(s)) return Found::kGaveUp;
    }
  }
  return Found::kYes;
}

}  // namespace tri::exact
