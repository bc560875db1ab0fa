// The branch and bound: a depth-first search on an explicit stack for a
// deletion list within the budget, branching on the free corners of a
// surviving triangle or on the relaxation's most fractional cell. A node
// costs its bound, a pass over the group's triangles; the tree is
// exponential in the worst case, cut off by the step limit.
#include "exact/internal.h"
#include "exact/shown.h"

#include <array>

namespace tri::exact {

namespace {

// Branch j keeps cand[0 .. j) and deletes cand[j]; a cand of -1 deletes
// nothing, so {c, -1} with two branches deletes c and then keeps it, or
// with keep_first the other way round.
struct Frame {
  std::array<int32_t, 3> cand;
  int32_t m;   // branches
  int32_t j;   // the branch being tried
  size_t mark; // trail size before the branch
  bool keep_first = false;
};

}  // namespace

// Depth-first search for a deletion set within the budget, from the
// decisions made so far: branch j deletes the j-th free corner of a
// surviving triangle and keeps the earlier ones. Leaves its decisions in s;
// the caller takes them back.
Found search(Search& s, std::vector<CellState>& out, size_t since) {
  const Group& g = *s.g;
  std::vector<Frame> stack;
  bool ok = true;
  for (;;) {
    ++s.steps;
    note_steps(s.steps);
    int32_t t = -1;
    s.memo.path.clear();
    if (ok) ok = !hopeless(s) && (!s.slack || slack_fix(s)) && keep_dominated(s, since);
    if (s.steps > s.limit) return Found::kGaveUp;
    if (ok) {
      int32_t lower = 0;
      if (s.split) {
        t = split_pick(s, since, ok);
      } else {
        s.steps += g.tri.size();  // the bound is a pass over the triangles
        t = bound(s, lower);
      }
      if (s.dels + lower > s.budget) ok = false;
      if (ok && t < 0) {
        out = s.status;
        return Found::kYes;
      }
    }
    if (ok && s.relax && !s.slack) {
      // The relaxation bounds the node more closely and may decide cells;
      // with cells decided the node is looked at again from the top. With
      // a question's room the prices stay those it started from.
      size_t before = s.trail.size();
      ok = relax_fix(s);
      if (ok && s.trail.size() > before) {
        since = before;
        continue;
      }
    }
    if (!ok) learn(s);
    // With the relaxation, on its most fractional cell, deleted and then
    // kept: both branches then move its bound. When it is whole, on a
    // triangle as without it.
    int32_t pick = ok && s.relax ? relax_pick(s) : -1;
    if (ok && pick >= 0) {
      Frame f{};
      f.mark = s.trail.size();
      f.cand = {pick, -1, -1};
      f.m = 2;
      f.keep_first = s.guide && (*s.guide)[size_t(pick)] != kDeleted;
      ok = assign(s, pick, f.keep_first ? kKept : kDeleted);
      since = f.mark;
      stack.push_back(f);
      continue;
    }
    if (ok) {
      Frame f{};
      f.mark = s.trail.size();
      f.j = 0;
      f.m = 0;
      for (int32_t u : g.tri[size_t(t)])
        if (s.status[size_t(u)] == kOpen) f.cand[size_t(f.m++)] = u;
      // The lowest position is deleted first: the list found then keeps
      // the high positions the decisions by position ask about.
      for (int32_t i = 1; i < f.m; ++i)
        for (int32_t k = i; k > 0 && f.cand[size_t(k - 1)] < f.cand[size_t(k)]; --k)
          std::swap(f.cand[size_t(k - 1)], f.cand[size_t(k)]);
      // With a list to follow, a corner it deletes first: the list found
      // then stays near it.
      if (s.guide)
        for (int32_t i = 1; i < f.m; ++i)
          if ((*s.guide)[size_t(f.cand[size_t(i)])] == kDeleted && (*s.guide)[size_t(f.cand[0])] != kDeleted)
            std::swap(f.cand[0], f.cand[size_t(i)]);
      ok = assign(s, f.cand[0], kDeleted);
      since = f.mark;
      stack.push_back(f);
      continue;
    }
    // Backtrack to the next untried branch.
    for (;;) {
      if (stack.empty()) return Found::kNo;
      Frame& f = stack.back();
      undo_to(s, f.mark);
      if (++f.j < f.m) break;
      stack.pop_back();
    }
    Frame& f = stack.back();
    since = f.mark;
    ok = true;
    if (f.keep_first) {
      ok = assign(s, f.cand[0], kDeleted);
      continue;
    }
    for (int32_t k = 0; k < f.j && ok; ++k) ok = assign(s, f.cand[size_t(k)], kKept);
    if (ok && f.cand[size_t(f.j)] >= 0) ok = assign(s, f.cand[size_t(f.j)], kDeleted);
  }
}

}  // namespace tri::exact
