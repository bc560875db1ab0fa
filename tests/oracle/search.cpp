// The test oracle: a plain branch and bound for each group, then the
// positions from the highest down.
#include "tests/oracle/search.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "lattice/walk.h"

namespace tri::oracle {

namespace {

enum : uint8_t { kOpen = 0, kKeep = 1, kDel = 2 };  // a cell undecided, kept, deleted

// One group of triangles. Local cell 0 has the highest position.
struct Group {
  std::vector<int32_t> pos;
  std::vector<uint8_t> cls;  // colour class
  std::vector<std::array<int32_t, 3>> tri;
  std::vector<int32_t> first, list;  // the triangles of cell c: list[first[c] .. first[c + 1])
};

struct Search {
  const Group* g;
  std::vector<uint8_t> status;
  std::vector<uint8_t> kept, hit;  // per triangle: corners kept, corners deleted
  std::vector<int32_t> trail, queue, stamp;
  std::vector<uint8_t> want;  // the status queued for each entry of queue
  int32_t dels = 0, budget = 0, mark = 0;
  uint64_t steps = 0, limit = 0;
};

// Assigns c and everything that follows from it; false on a contradiction
// or when the budget is exceeded.
bool assign(Search& s, int32_t c, uint8_t st) {
  const Group& g = *s.g;
  s.queue.assign(1, c);
  s.want.assign(1, st);
  for (size_t qi = 0; qi < s.queue.size(); ++qi) {
    int32_t v = s.queue[qi];
    uint8_t w = s.want[qi];
    if (s.status[size_t(v)] == w) continue;
    if (s.status[size_t(v)] != kOpen) return false;
    s.status[size_t(v)] = w;
    s.trail.push_back(v);
    // Every count is updated before a contradiction is reported, so that
    // undo_to can take the whole assignment back.
    if (w == kDel) {
      for (int32_t k = g.first[size_t(v)]; k < g.first[size_t(v) + 1]; ++k) ++s.hit[size_t(g.list[size_t(k)])];
      if (++s.dels > s.budget) return false;
      continue;
    }
    bool clash = false;
    for (int32_t k = g.first[size_t(v)]; k < g.first[size_t(v) + 1]; ++k) {
      int32_t t = g.list[size_t(k)];
      ++s.kept[size_t(t)];
      if (s.hit[size_t(t)]) continue;
      if (s.kept[size_t(t)] == 3) clash = true;
      if (s.kept[size_t(t)] == 2) {
        for (int32_t u : g.tri[size_t(t)])
          if (s.status[size_t(u)] == kOpen) s.queue.push_back(u), s.want.push_back(kDel);
      }
    }
    if (clash) return false;
  }
  return true;
}

void undo_to(Search& s, size_t mark) {
  const Group& g = *s.g;
  while (s.trail.size() > mark) {
    int32_t v = s.trail.back();
    s.trail.pop_back();
    uint8_t w = s.status[size_t(v)];
    for (int32_t k = g.first[size_t(v)]; k < g.first[size_t(v) + 1]; ++k) {
      int32_t t = g.list[size_t(k)];
      if (w == kDel) --s.hit[size_t(t)];
      else --s.kept[size_t(t)];
    }
    if (w == kDel) --s.dels;
    s.status[size_t(v)] = kOpen;
  }
}

// A packing of disjoint surviving triangles bounds the deletions still
// needed from below. Also picks the surviving triangle to branch on: the
// one with the fewest free corners. Returns -1 when every triangle is hit.
int32_t bound(Search& s, int32_t& lower) {
  const Group& g = *s.g;
  ++s.mark;
  lower = 0;
  int32_t best = -1, best_free = 4;
  // Triangles with one corner kept block fewer cells, so they are packed
  // first: the packing, and the bound, come out larger.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t t = 0; t < g.tri.size(); ++t) {
      if (s.hit[t] || (s.kept[t] == 0) != (pass == 1)) continue;
      int free = 3 - s.kept[t];
      if (free < best_free) best = int32_t(t), best_free = free;
      bool disjoint = true;
      for (int32_t u : g.tri[t])
        if (s.status[size_t(u)] == kOpen && s.stamp[size_t(u)] == s.mark) disjoint = false;
      if (!disjoint) continue;
      ++lower;
      for (int32_t u : g.tri[t])
        if (s.status[size_t(u)] == kOpen) s.stamp[size_t(u)] = s.mark;
    }
  }
  return best;
}

// Keeps every cell a whose surviving triangles all hold some free cell b of
// a lower position: a list with a and without b is no smaller than the
// list with b instead and comes later in the order of positions, and a list
// with both is not the smallest. Returns false on a contradiction.
bool keep_dominated(Search& s) {
  const Group& g = *s.g;
  for (bool changed = true; changed;) {
    changed = false;
    s.steps += g.pos.size();  // each pass is counted: they can repeat
    if (s.steps > s.limit) return false;
    for (size_t a = 0; a < g.pos.size(); ++a) {
      if (s.status[a] != kOpen) continue;
      // Candidates b: the free cells of a's first surviving triangle.
      int32_t first = -1;
      for (int32_t k = g.first[a]; k < g.first[a + 1] && first < 0; ++k)
        if (!s.hit[size_t(g.list[size_t(k)])]) first = g.list[size_t(k)];
      if (first < 0) continue;
      for (int32_t b : g.tri[size_t(first)]) {
        // Local cells run from the highest position down.
        if (size_t(b) <= a || s.status[size_t(b)] != kOpen) continue;
        bool covers = true;
        for (int32_t k = g.first[a]; k < g.first[a + 1] && covers; ++k) {
          const auto& t = g.tri[size_t(g.list[size_t(k)])];
          if (!s.hit[size_t(g.list[size_t(k)])]) covers = t[0] == b || t[1] == b || t[2] == b;
        }
        if (!covers) continue;
        if (!assign(s, int32_t(a), kKeep)) return false;
        changed = true;
        break;
      }
    }
  }
  return true;
}

struct Frame {
  std::array<int32_t, 3> cand;
  int32_t m;   // branches
  int32_t j;   // the branch being tried
  size_t mark; // trail size before the branch
};

enum class Found { kYes, kNo, kGaveUp };

// Depth-first search for a deletion set within the budget. By triangle:
// branch j deletes the j-th free corner and keeps the earlier ones. By
// position: the highest free cell that still lies in a surviving triangle is
// kept first, then deleted, so the first set found is the smallest in the
// order of positions from the highest down.
Found search(Search& s, bool by_position, std::vector<uint8_t>& out) {
  const Group& g = *s.g;
  std::vector<Frame> stack;
  bool ok = true;
  size_t next_cell = 0;  // by position: no free cell below this index matters
  std::vector<size_t> next_at;  // next_cell when each frame was pushed
  for (;;) {
    s.steps += 1 + g.tri.size();  // a step costs a pass over the triangles
    int32_t t = -1;
    if (ok) ok = keep_dominated(s);
    if (s.steps > s.limit) return Found::kGaveUp;
    if (ok) {
      int32_t lower = 0;
      t = bound(s, lower);
      if (s.dels + lower > s.budget) ok = false;
      if (ok && t < 0) {
        out = s.status;
        return Found::kYes;
      }
    }
    if (ok) {
      Frame f{};
      f.mark = s.trail.size();
      f.j = 0;
      if (by_position) {
        // Cells in no surviving triangle are kept: that never costs.
        size_t c = next_cell;
        for (;; ++c) {
          if (s.status[c] != kOpen) continue;
          bool live = false;
          for (int32_t k = g.first[c]; k < g.first[c + 1] && !live; ++k) live = !s.hit[size_t(g.list[size_t(k)])];
          if (live) break;
        }
        f.cand = {int32_t(c), 0, 0};
        f.m = 2;
        next_at.push_back(next_cell);
        next_cell = c + 1;
        ok = assign(s, int32_t(c), kKeep);
      } else {
        f.m = 0;
        for (int32_t u : g.tri[size_t(t)])
          if (s.status[size_t(u)] == kOpen) f.cand[size_t(f.m++)] = u;
        ok = assign(s, f.cand[0], kDel);
      }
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
      if (by_position) next_cell = next_at.back(), next_at.pop_back();
    }
    Frame& f = stack.back();
    if (by_position) {
      ok = assign(s, f.cand[0], kDel);
    } else {
      ok = true;
      for (int32_t k = 0; k < f.j && ok; ++k) ok = assign(s, f.cand[size_t(k)], kKeep);
      if (ok) ok = assign(s, f.cand[size_t(f.j)], kDel);
    }
  }
}

Search start_search(const Group& g, int32_t budget, uint64_t limit, uint64_t used) {
  Search s;
  s.g = &g;
  s.status.assign(g.pos.size(), kOpen);
  s.kept.assign(g.tri.size(), 0);
  s.hit.assign(g.tri.size(), 0);
  s.stamp.assign(g.pos.size(), 0);
  s.budget = budget;
  s.limit = limit;
  s.steps = used;
  return s;
}


// Solves one group; appends its positions. False when out of steps.
bool solve_group(const Group& g, uint64_t limit, uint64_t& steps, std::vector<int32_t>& positions) {
  // A first answer: the smallest colour class of the group's cells, since
  // every triangle holds one cell of each class.
  std::array<int32_t, 3> count{0, 0, 0};
  for (uint8_t k : g.cls) ++count[k];
  uint8_t smallest = uint8_t(std::min_element(count.begin(), count.end()) - count.begin());
  std::vector<uint8_t> best(g.pos.size()), found;
  for (size_t c = 0; c < g.pos.size(); ++c) best[c] = g.cls[c] == smallest ? kDel : kOpen;
  int32_t size = count[smallest];
  // Fewest cells: ask for one fewer until that fails.
  for (;;) {
    Search s = start_search(g, size - 1, limit, steps);
    Found r = search(s, false, found);
    steps = s.steps;
    if (r == Found::kGaveUp) return false;
    if (r == Found::kNo) break;
    best = found;
    size = 0;
    for (uint8_t st : best) size += st == kDel;
  }
  // The positions, from the highest down.
  Search s = start_search(g, size, limit, steps);
  Found r = search(s, true, found);
  steps = s.steps;
  if (r == Found::kGaveUp) return false;
  for (size_t c = 0; c < g.pos.size(); ++c)
    if (found[c] == kDel) positions.push_back(g.pos[c]);
  return true;
}

int32_t find_root(std::vector<int32_t>& up, int32_t a) {
  while (up[size_t(a)] != a) a = up[size_t(a)] = up[size_t(up[size_t(a)])];
  return a;
}

}  // namespace

OracleResult oracle_cover(const std::vector<Cell>& xy, uint64_t step_limit) {
  OracleResult res;
  CellSet set = make_set(xy);
  size_t D = size_t(rank_cells(set));
  std::vector<int32_t> first_pos(D, -1);
  for (size_t i = 0; i < xy.size(); ++i) {
    int32_t& f = first_pos[member_slot(set, xy[i])];
    if (f < 0) f = int32_t(i);
  }
  // Every triangle once, at its anchor, as slots.
  std::vector<std::array<int32_t, 3>> tris;
  std::vector<int32_t> up(D);
  std::iota(up.begin(), up.end(), 0);
  for (size_t i = 0; i < xy.size(); ++i) {
    Cell p = xy[i];
    int32_t sp = slot_of(set, p);
    if (first_pos[size_t(sp)] != int32_t(i)) continue;
    for_each_anchored(set, p, [&](int d) {
      std::array<int32_t, 3> t{sp, around_slot(set, p, d), around_slot(set, p, d + 1)};
      tris.push_back(t);
      up[size_t(find_root(up, t[1]))] = find_root(up, t[0]);
      up[size_t(find_root(up, t[2]))] = find_root(up, t[0]);
    });
  }
  // Group the triangles by their root.
  std::vector<int32_t> group_of(D, -1), local(D, -1);
  std::vector<Group> groups;
  for (const auto& t : tris) {
    int32_t r = find_root(up, t[0]);
    if (group_of[size_t(r)] < 0) group_of[size_t(r)] = int32_t(groups.size()), groups.emplace_back();
    Group& g = groups[size_t(group_of[size_t(r)])];
    g.tri.push_back(t);
  }
  for (Group& g : groups) {
    // Local cells by descending position.
    std::vector<int32_t> cells;
    for (const auto& t : g.tri)
      for (int32_t c : t)
        if (local[size_t(c)] < 0) local[size_t(c)] = 0, cells.push_back(c);
    std::sort(cells.begin(), cells.end(),
              [&](int32_t a, int32_t b) { return first_pos[size_t(a)] > first_pos[size_t(b)]; });
    for (size_t k = 0; k < cells.size(); ++k) {
      local[size_t(cells[k])] = int32_t(k);
      g.pos.push_back(first_pos[size_t(cells[k])]);
      g.cls.push_back(uint8_t(color_class(xy[size_t(g.pos.back())])));
    }
    for (auto& t : g.tri)
      for (int32_t& c : t) c = local[size_t(c)];
    Lists<> of = triangles_of_cells(cells.size(), g.tri);
    g.first = std::move(of.first);
    g.list = std::move(of.items);
  }
  for (const Group& g : groups)
    if (!solve_group(g, step_limit, res.steps, res.positions)) return res;
  std::sort(res.positions.begin(), res.positions.end());
  res.solved = true;
  return res;
}

}  // namespace tri::oracle
