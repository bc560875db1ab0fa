// The exact search: groups, the packing bound, dominance, the states
// refuted before, the branch and bound that counts, the decisions by
// position against a witness, where the relaxation and the split bound
// (exact/partition.h) join them, and the threads that share out the groups.
#include "exact/search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <numeric>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include "exact/partition.h"
#include "exact/relax.h"
#include "lattice/triangle.h"
#include "text/progress.h"
#include "text/threads.h"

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

namespace {

enum : uint8_t { kOpen = 0, kKeep = 1, kDel = 2 };  // a cell undecided, kept, deleted
constexpr size_t kAll = SIZE_MAX;  // every cell, not only those near recent decisions

// One group of triangles. Local cell 0 has the highest position.
struct Group {
  std::vector<int32_t> pos;
  std::vector<uint8_t> cls;  // colour class
  std::vector<std::array<int32_t, 3>> tri;
  std::vector<int32_t> first, list;  // the triangles of cell c: list[first[c] .. first[c + 1])
  std::vector<int32_t> order;        // the triangles in the order the packing takes them
};

// What is left of a search, as far as the rest of it can tell: the
// surviving triangles with their kept corners, hashed in 128 bits. A cell
// in no surviving triangle is kept at no cost, and dominance, the bound
// and the branches look at nothing else, so two states with one key need
// the same deletions from there on.
struct Key {
  uint64_t a = 0, b = 0;
};

struct Search {
  const Group* g;
  std::vector<uint8_t> status;
  std::vector<uint8_t> kept, hit;  // per triangle: corners kept, corners deleted
  std::vector<int32_t> trail, queue, stamp;
  std::vector<int32_t> owner, packed, cand;  // the packing: its triangles, the one holding each cell
  std::vector<int32_t> work, dom_stamp;      // cells to look at for dominance
  int32_t dom_mark = 0;
  std::vector<uint8_t> want;  // the status queued for each entry of queue
  // States proven hopeless: the deletions any completion still needs. A
  // state met again, after decisions elsewhere, is refuted at once.
  std::vector<uint8_t> corners;  // per triangle: its kept corners as bits
  Key key;
  bool remember = false;  // the second phase of a large group: its questions meet the same states
  std::unordered_map<uint64_t, std::pair<uint64_t, int32_t>> memo;
  std::vector<std::pair<Key, int32_t>> path;  // states of the current node, with their deletions
  int32_t dels = 0, budget = 0, mark = 0;
  uint64_t steps = 0, limit = 0;
  Relaxation* relax = nullptr;  // the group's linear relaxation, when it is worth its cost
  // A list to follow: a cell the relaxation branches on first takes the
  // state this list gives it. Which list a search finds first is all it
  // changes, never whether one exists.
  const std::vector<uint8_t>* guide = nullptr;
  // Split bound: with a budget of exactly a split's sum, the counts per
  // part bound a node instead of a packing (exact/partition.h).
  SplitCount* split = nullptr;
  std::vector<int32_t> full;
  int64_t alive = 0;  // triangles no deletion hits
};

// A well-mixed word from a counter (splitmix64): the keys' random words.
uint64_t mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15u;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

// Takes triangle t into the key or out of it, with its kept corners.
inline void flip(Search& s, int32_t t) {
  if (!s.remember) return;
  uint64_t z = 2 * (8 * uint64_t(t) + s.corners[size_t(t)]);
  s.key.a ^= mix(z);
  s.key.b ^= mix(z + 1);
}

// Corner v of triangle t changes between kept and not.
void turn(Search& s, int32_t t, int32_t v) {
  const auto& c = s.g->tri[size_t(t)];
  bool live = s.remember && !s.hit[size_t(t)];
  if (live) flip(s, t);
  s.corners[size_t(t)] ^= uint8_t(c[0] == v ? 1 : c[1] == v ? 2 : 4);
  if (live) flip(s, t);
}

// Whether the state is known hopeless with the deletions made; else notes
// it, to be learnt should the node fail.
bool hopeless(Search& s) {
  if (!s.remember) return false;
  auto it = s.memo.find(s.key.a);
  if (it != s.memo.end() && it->second.first == s.key.b && s.dels + it->second.second > s.budget) return true;
  s.path.push_back({s.key, s.dels});
  return false;
}

// The node failed without running out of steps: every state it passed
// through needs more deletions than the budget left it.
void learn(Search& s) {
  constexpr size_t kMost = size_t(1) << 22;
  if (s.steps <= s.limit)
    for (const auto& [k, dels] : s.path) {
      auto it = s.memo.find(k.a);
      if (it == s.memo.end()) {
        if (s.memo.size() < kMost) s.memo.emplace(k.a, std::make_pair(k.b, s.budget - dels + 1));
      } else if (it->second.first == k.b) {
        it->second.second = std::max(it->second.second, s.budget - dels + 1);
      }
    }
  s.path.clear();
}

// Split bound: the part of v notes its change; the open cells of a part
// that has its fewest are to be kept.
bool split_note(Search& s, int32_t v, uint8_t w) {
  s.full.clear();
  bool fits = split_change(*s.split, v, kOpen, w, s.status, s.full);
  for (int32_t u : s.full) s.queue.push_back(u), s.want.push_back(kKeep);
  return fits;
}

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
      for (int32_t k = g.first[size_t(v)]; k < g.first[size_t(v) + 1]; ++k) {
        int32_t t = g.list[size_t(k)];
        if (s.hit[size_t(t)]++ == 0) flip(s, t), --s.alive;
      }
      bool fits = !s.split || split_note(s, v, kDel);
      if (++s.dels > s.budget || !fits) return false;
      continue;
    }
    bool clash = false;
    for (int32_t k = g.first[size_t(v)]; k < g.first[size_t(v) + 1]; ++k) {
      int32_t t = g.list[size_t(k)];
      if (s.remember) turn(s, t, v);
      ++s.kept[size_t(t)];
      if (s.hit[size_t(t)]) continue;
      if (s.kept[size_t(t)] == 3) clash = true;
      if (s.kept[size_t(t)] == 2) {
        for (int32_t u : g.tri[size_t(t)])
          if (s.status[size_t(u)] == kOpen) s.queue.push_back(u), s.want.push_back(kDel);
      }
    }
    if (s.split) split_note(s, v, kKeep);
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
      if (w == kDel) {
        if (--s.hit[size_t(t)] == 0) flip(s, t), ++s.alive;
      } else {
        if (s.remember) turn(s, t, v);
        --s.kept[size_t(t)];
      }
    }
    if (w == kDel) --s.dels;
    if (s.split) split_change(*s.split, v, w, kOpen, s.status, s.full);
    s.status[size_t(v)] = kOpen;
  }
}

// Whether two triangles share a free corner.
bool overlap(const Search& s, int32_t t, int32_t u) {
  const Group& g = *s.g;
  for (int32_t a : g.tri[size_t(t)])
    if (s.status[size_t(a)] == kOpen)
      for (int32_t b : g.tri[size_t(u)])
        if (a == b) return true;
  return false;
}

// Tries to replace the i-th packed triangle by two disjoint surviving
// triangles that meet no other packed one. O(1): a triangle's free corners
// lie in at most 18 triangles.
bool swap_one_for_two(Search& s, size_t i) {
  const Group& g = *s.g;
  int32_t t = s.packed[i];
  s.cand.clear();
  for (int32_t u : g.tri[size_t(t)]) {
    if (s.status[size_t(u)] != kOpen) continue;
    for (int32_t k = g.first[size_t(u)]; k < g.first[size_t(u) + 1]; ++k) {
      int32_t c = g.list[size_t(k)];
      if (c == t || s.hit[size_t(c)] || std::find(s.cand.begin(), s.cand.end(), c) != s.cand.end()) continue;
      bool alone = true;
      for (int32_t v : g.tri[size_t(c)])
        if (s.status[size_t(v)] == kOpen && s.stamp[size_t(v)] == s.mark && s.owner[size_t(v)] != int32_t(i))
          alone = false;
      if (alone) s.cand.push_back(c);
    }
  }
  for (size_t a = 0; a < s.cand.size(); ++a)
    for (size_t b = a + 1; b < s.cand.size(); ++b) {
      if (overlap(s, s.cand[a], s.cand[b])) continue;
      for (int32_t v : g.tri[size_t(t)]) s.stamp[size_t(v)] = 0;
      s.packed[i] = s.cand[a];
      s.packed.push_back(s.cand[b]);
      for (size_t j : {i, s.packed.size() - 1})
        for (int32_t v : g.tri[size_t(s.packed[j])])
          if (s.status[size_t(v)] == kOpen) s.stamp[size_t(v)] = s.mark, s.owner[size_t(v)] = int32_t(j);
      return true;
    }
  return false;
}

// A packing of disjoint surviving triangles bounds the deletions still
// needed from below. Also picks the surviving triangle to branch on: the
// one with the fewest free corners. Returns -1 when every triangle is hit.
int32_t bound(Search& s, int32_t& lower) {
  const Group& g = *s.g;
  ++s.mark;
  s.packed.clear();
  int32_t best = -1, best_free = 4;
  // Triangles with one corner kept block fewer cells, so they are packed
  // first: the packing, and the bound, come out larger.
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t ti : g.order) {
      size_t t = size_t(ti);
      if (s.hit[t] || (s.kept[t] == 0) != (pass == 1)) continue;
      int free = 3 - s.kept[t];
      if (free < best_free) best = int32_t(t), best_free = free;
      bool disjoint = true;
      for (int32_t u : g.tri[t])
        if (s.status[size_t(u)] == kOpen && s.stamp[size_t(u)] == s.mark) disjoint = false;
      if (!disjoint) continue;
      for (int32_t u : g.tri[t])
        if (s.status[size_t(u)] == kOpen) s.stamp[size_t(u)] = s.mark, s.owner[size_t(u)] = int32_t(s.packed.size());
      s.packed.push_back(int32_t(t));
    }
  }
  // Each swap adds one triangle, so this ends; a swapped-in triangle is
  // tried again.
  for (size_t i = 0; i < s.packed.size(); ++i)
    while (swap_one_for_two(s, i)) {
    }
  lower = int32_t(s.packed.size());
  return best;
}

// Keeps every cell a whose surviving triangles all hold another free cell
// b: a list with a and without b is no longer than the list with b instead,
// and a list with both is not the shortest. Only lengths are asked of the
// search, so which of the two comes first in the order of positions does
// not matter here. Returns false on a contradiction.
bool keep_dominated(Search& s, size_t since) {
  const Group& g = *s.g;
  // Only cells that share a triangle with a cell decided since the last
  // look can have become dominated; since == kAll looks at every cell.
  std::vector<int32_t>& work = s.work;
  work.clear();
  ++s.dom_mark;
  auto near = [&](int32_t v) {
    for (int32_t k = g.first[size_t(v)]; k < g.first[size_t(v) + 1]; ++k)
      for (int32_t u : g.tri[size_t(g.list[size_t(k)])])
        if (s.dom_stamp[size_t(u)] != s.dom_mark) s.dom_stamp[size_t(u)] = s.dom_mark, work.push_back(u);
  };
  if (since == kAll) {
    for (size_t a = 0; a < g.pos.size(); ++a) work.push_back(int32_t(a));
    since = s.trail.size();
  } else {
    for (size_t i = since; i < s.trail.size(); ++i) near(s.trail[i]);
    since = s.trail.size();
  }
  while (!work.empty()) {
    s.steps += work.size();
    if (s.steps > s.limit) return false;
    for (int32_t ai : work) {
      size_t a = size_t(ai);
      if (s.status[a] != kOpen) continue;
      // Candidates b: the free cells of a's first surviving triangle.
      int32_t first = -1;
      for (int32_t k = g.first[a]; k < g.first[a + 1] && first < 0; ++k)
        if (!s.hit[size_t(g.list[size_t(k)])]) first = g.list[size_t(k)];
      if (first < 0) continue;
      for (int32_t b : g.tri[size_t(first)]) {
        if (size_t(b) == a || s.status[size_t(b)] != kOpen) continue;
        bool covers = true;
        for (int32_t k = g.first[a]; k < g.first[a + 1] && covers; ++k) {
          const auto& t = g.tri[size_t(g.list[size_t(k)])];
          if (!s.hit[size_t(g.list[size_t(k)])]) covers = t[0] == b || t[1] == b || t[2] == b;
        }
        if (!covers) continue;
        if (!assign(s, int32_t(a), kKeep) || hopeless(s)) return false;
        break;
      }
    }
    work.clear();
    ++s.dom_mark;
    for (size_t i = since; i < s.trail.size(); ++i) near(s.trail[i]);
    since = s.trail.size();
  }
  return true;
}

// Solves the relaxation in the current state: false when its bound
// exceeds the budget or a cell it decides contradicts the others, else
// those cells are decided (their triangles then need no search).
bool relax_fix(Search& s) {
  constexpr int32_t kIterations = 1 << 20;
  RelaxBound b = relax_bound(*s.relax, s.g->tri, s.status, s.budget, kIterations);
  s.steps += b.work;
  if (b.lower > s.budget) return false;
  for (int32_t c : b.keep)
    if (!assign(s, c, kKeep)) return false;
  for (int32_t c : b.del)
    if (!assign(s, c, kDel)) return false;
  return true;
}

// The free cell whose fraction in the relaxation is furthest from 0 and
// 1, or -1 when every free fraction is whole.
int32_t relax_pick(const Search& s) {
  int32_t best = -1;
  double far = 1e-6;
  for (size_t c = 0; c < s.status.size(); ++c) {
    if (s.status[c] != kOpen) continue;
    double x = s.relax->value[c];
    double f = std::min(x, 1 - x);
    if (f <= 1e-6) continue;
    if (f > far) far = f, best = int32_t(c);
  }
  return best;
}

// Split bound: whether the parts that changed still fit, and the surviving
// triangle to branch on: one with the fewest free corners among those of
// the cells decided since the node began, else the first in the packing's
// order, -1 when every triangle is hit. O(the cells decided), and a pass
// over the triangles only when none of theirs survives.
int32_t split_pick(Search& s, size_t since, bool& ok) {
  const Group& g = *s.g;
  ok = split_holds(*s.split, g.tri, s.status, s.hit, s.stamp, s.mark, s.steps);
  if (!ok || s.alive == 0) return -1;
  int32_t best = -1;
  for (size_t i = since == kAll ? s.trail.size() : since; i < s.trail.size() && (best < 0 || s.kept[size_t(best)] == 0); ++i) {
    int32_t v = s.trail[i];
    s.steps += uint64_t(g.first[size_t(v) + 1] - g.first[size_t(v)]);
    for (int32_t k = g.first[size_t(v)]; k < g.first[size_t(v) + 1]; ++k) {
      int32_t t = g.list[size_t(k)];
      if (!s.hit[size_t(t)] && (best < 0 || s.kept[size_t(t)] > s.kept[size_t(best)])) best = t;
    }
  }
  if (best >= 0) return best;
  for (int32_t t : g.order) {
    ++s.steps;
    if (s.hit[size_t(t)]) continue;
    if (best < 0 || s.kept[size_t(t)] > s.kept[size_t(best)]) best = t;
    if (s.kept[size_t(t)] > 0) break;
  }
  return best;
}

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

enum class Found { kYes, kNo, kGaveUp };

// Depth-first search for a deletion set within the budget, from the
// decisions made so far: branch j deletes the j-th free corner of a
// surviving triangle and keeps the earlier ones. Leaves its decisions in s;
// the caller takes them back.
Found search(Search& s, std::vector<uint8_t>& out, size_t since) {
  const Group& g = *s.g;
  std::vector<Frame> stack;
  bool ok = true;
  for (;;) {
    ++s.steps;
    int32_t t = -1;
    s.path.clear();
    if (ok) ok = !hopeless(s) && keep_dominated(s, since);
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
    if (ok && s.relax) {
      // The relaxation bounds the node more closely and may decide cells;
      // with cells decided the node is looked at again from the top.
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
      f.keep_first = s.guide && (*s.guide)[size_t(pick)] != kDel;
      ok = assign(s, pick, f.keep_first ? kKeep : kDel);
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
      ok = assign(s, f.cand[0], kDel);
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
      ok = assign(s, f.cand[0], kDel);
      continue;
    }
    for (int32_t k = 0; k < f.j && ok; ++k) ok = assign(s, f.cand[size_t(k)], kKeep);
    if (ok && f.cand[size_t(f.j)] >= 0) ok = assign(s, f.cand[size_t(f.j)], kDel);
  }
}

Search start_search(const Group& g, int32_t budget, uint64_t limit, uint64_t used, bool remember = false,
                    Relaxation* relax = nullptr) {
  Search s;
  s.g = &g;
  s.relax = relax;
  s.status.assign(g.pos.size(), kOpen);
  s.kept.assign(g.tri.size(), 0);
  s.hit.assign(g.tri.size(), 0);
  s.stamp.assign(g.pos.size(), 0);
  s.owner.assign(g.pos.size(), 0);
  s.dom_stamp.assign(g.pos.size(), 0);
  s.corners.assign(g.tri.size(), 0);
  s.alive = int64_t(g.tri.size());
  s.remember = remember;
  for (size_t t = 0; t < g.tri.size(); ++t) flip(s, int32_t(t));
  s.budget = budget;
  s.limit = limit;
  s.steps = used;
  return s;
}

// A cell the witness keeps and no decision keeps that meets every
// triangle the witness hits at c alone, or -1: the witness with c kept and
// that cell deleted instead is as short and agrees with the decisions, so
// the question on c is answered without a search. O(1).
int32_t swap_for(const Search& s, const std::vector<uint8_t>& witness, int32_t c) {
  const Group& g = *s.g;
  int32_t first = -1;  // a triangle the witness hits at c alone
  for (int32_t k = g.first[size_t(c)]; k < g.first[size_t(c) + 1] && first < 0; ++k) {
    int32_t t = g.list[size_t(k)];
    bool alone = true;
    for (int32_t u : g.tri[size_t(t)]) alone = alone && (u == c || witness[size_t(u)] != kDel);
    if (alone) first = t;
  }
  if (first < 0) return -1;
  for (int32_t d : g.tri[size_t(first)]) {
    if (d == c || s.status[size_t(d)] == kKeep || witness[size_t(d)] == kDel) continue;
    bool meets = true;
    for (int32_t k = g.first[size_t(c)]; k < g.first[size_t(c) + 1] && meets; ++k) {
      const auto& t = g.tri[size_t(g.list[size_t(k)])];
      bool alone = true;
      for (int32_t u : t) alone = alone && (u == c || witness[size_t(u)] != kDel);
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
bool repair_near(Search& s, const std::vector<uint8_t>& witness, int32_t c, std::vector<uint8_t>& out) {
  constexpr int kRadius = 10;
  const Group& g = *s.g;
  size_t mark = s.trail.size();
  // The cells within kRadius triangles of c.
  ++s.dom_mark;
  std::vector<int32_t> near{c};
  s.dom_stamp[size_t(c)] = s.dom_mark;
  for (size_t i = 0, end = 1, depth = 0; i < near.size(); ++i) {
    if (i == end) {
      if (++depth == kRadius) break;
      end = near.size();
    }
    for (int32_t k = g.first[size_t(near[i])]; k < g.first[size_t(near[i]) + 1]; ++k)
      for (int32_t u : g.tri[size_t(g.list[size_t(k)])])
        if (s.dom_stamp[size_t(u)] != s.dom_mark) s.dom_stamp[size_t(u)] = s.dom_mark, near.push_back(u);
  }
  bool ok = assign(s, c, kKeep);
  for (size_t u = 0; u < g.pos.size() && ok; ++u)
    if (s.status[u] == kOpen && s.dom_stamp[u] != s.dom_mark) ok = assign(s, int32_t(u), witness[u] == kDel ? kDel : kKeep);
  Found r = Found::kNo;
  if (ok) {
    uint64_t limit = s.limit;
    Relaxation* relax = s.relax;
    s.limit = std::min(limit, s.steps + 300 * (1 + g.tri.size()));
    s.relax = nullptr;
    r = search(s, out, mark);
    s.limit = limit;
    s.relax = relax;
  }
  undo_to(s, mark);
  return r == Found::kYes;
}

// The positions against a witness, a list of the fewest cells that agrees
// with every decision so far: from the highest position down, a cell the
// witness keeps is kept at no cost; for one it deletes, a search by
// triangle asks whether some list of that length keeps it given the
// decisions, and its list becomes the witness, or else the cell is
// deleted. Each cell is asked about once, so the work is at most the
// number of cells times one search; the witness ends as the answer.
Found decide_by_witness(Search& s, std::vector<uint8_t>& witness) {
  const Group& g = *s.g;
  std::vector<uint8_t> found;
  // What the relaxation decides holds for every list of this length, so
  // it stands for the whole phase; it is asked again after each cell the
  // witness could not keep, as the bound is then tighter.
  if (s.relax && !relax_fix(s)) return Found::kGaveUp;
  for (size_t c = 0; c < g.pos.size(); ++c) {
    if (s.status[c] != kOpen) continue;
    size_t mark = s.trail.size();
    if (witness[c] != kDel) {
      assign(s, int32_t(c), kKeep);
      continue;
    }
    int32_t d = swap_for(s, witness, int32_t(c));
    if (d >= 0) {
      witness[c] = kKeep;
      witness[size_t(d)] = kDel;
      assign(s, int32_t(c), kKeep);
      continue;
    }
    // Only where the questions are hard enough to pay for the attempt:
    // along a band its cost would add a pass per question.
    if (s.relax && repair_near(s, witness, int32_t(c), found)) {
      witness = found;
      assign(s, int32_t(c), kKeep);
      continue;
    }
    Found r = Found::kNo;
    if (assign(s, int32_t(c), kKeep)) {
      // Dominance near the cells just decided first, which with the
      // states already refuted settles a question along a band or ring in
      // a few steps; within the cost of a few passes over the group, else
      // from every cell, as the search within one group of many cells
      // then takes fewer nodes.
      uint64_t limit = s.limit;
      s.limit = std::min(limit, s.steps + 4 * (1 + g.tri.size()));
      r = s.remember ? search(s, found, mark) : Found::kGaveUp;
      s.limit = limit;
      if (r == Found::kGaveUp && s.steps <= limit) {
        undo_to(s, mark);
        // Following the witness wherever the question leaves it free
        // finds a list near it first: a yes then costs a dive, not a tree.
        s.guide = &witness;
        r = assign(s, int32_t(c), kKeep) ? search(s, found, kAll) : Found::kNo;
        s.guide = nullptr;
      }
    }
    undo_to(s, mark);
    if (r == Found::kGaveUp) return r;
    if (r == Found::kYes) {
      witness = found;
      assign(s, int32_t(c), kKeep);
    } else {
      assign(s, int32_t(c), kDel);
      if (s.relax && !relax_fix(s)) return Found::kGaveUp;
    }
  }
  return Found::kYes;
}

// The packing bound of a whole group, before any cell is decided.
int32_t root_bound(const Group& g) {
  Search s = start_search(g, 0, 0, 0);
  int32_t lower = 0;
  bound(s, lower);
  return lower;
}

// The smallest colour class of the group's cells: a first answer, since
// every triangle holds one cell of each class.
uint8_t smallest_class(const Group& g, int32_t& size) {
  std::array<int32_t, 3> count{0, 0, 0};
  for (uint8_t k : g.cls) ++count[k];
  uint8_t smallest = uint8_t(std::min_element(count.begin(), count.end()) - count.begin());
  size = count[smallest];
  return smallest;
}

struct Outcome {
  bool solved = false;
  int32_t found = 0, lower = 0;  // the shortest list found, and no list is shorter
  uint64_t steps = 0;
};

// The fewest cells of a group within limit steps: o.found and o.lower
// meet when they are proven. best is the shortest list found.
Outcome count_group(const Group& g, uint64_t limit, std::vector<uint8_t>& best, Relaxation* relax = nullptr,
                    uint64_t used = 0) {
  Outcome o;
  int32_t size = 0;
  uint8_t smallest = smallest_class(g, size);
  best.resize(g.pos.size());
  for (size_t c = 0; c < g.pos.size(); ++c) best[c] = g.cls[c] == smallest ? kDel : kOpen;
  o.lower = root_bound(g);
  o.steps = used + 1 + g.tri.size();
  o.found = size;
  std::vector<uint8_t> found;
  if (relax && o.lower < o.found) {
    // The relaxation's bound is close: ask for it, and one more each time
    // that fails; the first list found is then the shortest.
    std::vector<uint8_t> open(g.pos.size(), kOpen);
    RelaxBound b = relax_bound(*relax, g.tri, open, o.found - 1, 1 << 22);
    o.steps += b.work;
    o.lower = int32_t(std::max<int64_t>(o.lower, b.lower));
    while (o.lower < o.found) {
      Search s = start_search(g, o.lower, limit, o.steps, false, relax);
      Found r = search(s, found, kAll);
      o.steps = s.steps;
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
    for (uint8_t st : best) o.found += st == kDel;
  }
  o.lower = o.found;
  o.solved = true;
  return o;
}

// Whether a group is worth the relaxation: the library is there, the
// packing does not already prove the smallest colour class, and the group
// is neither so small that the search alone settles it at once nor so
// large that one solve takes longer than the search.
bool worth_relaxing(const Group& g) {
  constexpr size_t kFewest = 60, kMost = 40000;
  if (!relax_ready() || g.tri.size() < kFewest || g.tri.size() > kMost) return false;
  int32_t size = 0;
  smallest_class(g, size);
  return root_bound(g) < size;
}

// The group's relaxation with the cuts its root calls for; adds the work
// to steps.
Relaxation relaxation_of(const Group& g, uint64_t& steps) {
  Relaxation r = make_relaxation(int32_t(g.pos.size()), g.tri);
  steps += relax_strengthen(r, g.tri, g.first, g.list);
  return r;
}

// Solves one group with the steps from used up to limit, bounded by the
// relaxation when there is one; appends its positions when solved.
Outcome solve_with(const Group& g, uint64_t limit, uint64_t used, size_t remember, Relaxation* relax,
                   std::vector<int32_t>& positions) {
  std::vector<uint8_t> best;
  Outcome o = count_group(g, limit, best, relax, used);
  if (!o.solved) return o;
  // The positions, from the highest down.
  Search s = start_search(g, o.found, limit, o.steps, g.tri.size() >= remember, relax);
  Found r = decide_by_witness(s, best);
  o.steps = s.steps;
  o.solved = r != Found::kGaveUp;
  if (!o.solved) return o;
  for (size_t c = 0; c < g.pos.size(); ++c)
    if (best[c] == kDel) positions.push_back(g.pos[c]);
  return o;
}

// --- Split bound (exact/partition.h) ---
int32_t breadth_first(Group& g, int32_t start, std::vector<uint8_t>& seen);

// The triangles of each cell, from g.tri in local numbers, and the order
// the packing takes them in: breadth first from a triangle far from the
// first one, an end of the strip. O(cells + triangles).
void index_triangles(Group& g) {
  g.first.assign(g.pos.size() + 1, 0);
  for (const auto& t : g.tri)
    for (int32_t c : t) ++g.first[size_t(c) + 1];
  for (size_t k = 0; k < g.pos.size(); ++k) g.first[k + 1] += g.first[k];
  g.list.resize(size_t(g.first.back()));
  std::vector<int32_t> fill(g.first.begin(), g.first.end() - 1);
  for (size_t t = 0; t < g.tri.size(); ++t)
    for (int32_t c : g.tri[t]) g.list[size_t(fill[size_t(c)]++)] = int32_t(t);
  std::vector<uint8_t> seen(g.tri.size());
  breadth_first(g, breadth_first(g, 0, seen), seen);
}

// The given cells of g with the given triangles (connected) as a group of
// their own, in g's order of positions.
Group sub_group(const Group& g, const std::vector<int32_t>& cells, const std::vector<int32_t>& tris) {
  Group h;
  std::unordered_map<int32_t, int32_t> local;
  std::vector<int32_t> sorted = cells;
  std::sort(sorted.begin(), sorted.end());
  for (int32_t c : sorted) {
    local.emplace(c, int32_t(h.pos.size()));
    h.pos.push_back(g.pos[size_t(c)]);
    h.cls.push_back(g.cls[size_t(c)]);
  }
  for (int32_t t : tris) {
    std::array<int32_t, 3> u;
    for (int k = 0; k < 3; ++k) u[size_t(k)] = local.at(g.tri[size_t(t)][size_t(k)]);
    h.tri.push_back(u);
  }
  index_triangles(h);
  return h;
}

// The split of the group with the largest sum, which stops at the
// smallest colour class: the packing itself where it reaches the class,
// else the packing with a rest around the cells it leaves out, a few
// triangles wide. Adds the work to used, within a few dozen passes over
// the group; its lower is -1 when no rest was counted.
Split best_split(const Group& g, uint64_t limit, uint64_t& used) {
  constexpr uint64_t kPasses = 50;
  int32_t size = 0;
  smallest_class(g, size);
  Search root = start_search(g, 0, 0, 0);
  int32_t packed = 0;
  bound(root, packed);
  used += 1 + g.tri.size();
  CountRest count = [&](const std::vector<int32_t>& cells, const std::vector<int32_t>& tris, uint64_t lim,
                        uint64_t& steps) {
    Group sub = sub_group(g, cells, tris);
    std::vector<uint8_t> found;
    Outcome c = count_group(sub, lim, found);
    steps += c.steps;
    return c.solved ? c.found : -1;
  };
  // The rests are counted within a few dozen passes over the group: one
  // that takes more is not the short strip this is for.
  uint64_t counts = used + std::min(limit, kPasses * (1 + g.tri.size()));
  std::vector<int> radii{2, 3, 1};
  if (packed == size) radii = {0};
  Split best;
  for (int radius : radii) {
    Split sp = split_of(int32_t(g.pos.size()), g.tri, g.first, g.list, g.order, root.packed, radius, count,
                        counts > used ? counts - used : 0);
    used += sp.work;
    if (sp.lower > best.lower) best = std::move(sp);
    if (best.lower == size) break;
  }
  return best;
}

// Where a split proves the smallest colour class the fewest, the
// positions are decided within exactly that sum, bounded by the counts per
// part. False, with nothing appended, o.steps the work done and o.lower
// the split's sum, when no split reaches it or the decisions take more
// than limit steps: the group is then solved as without it.
bool solve_split(const Group& g, uint64_t limit, size_t remember, std::vector<int32_t>& positions, Outcome& o) {
  int32_t size = 0;
  uint8_t smallest = smallest_class(g, size);
  uint64_t used = 0;
  Split sp = best_split(g, limit, used);
  o.steps = used;
  o.lower = int32_t(std::max<int64_t>(0, sp.lower));
  if (sp.lower != size) return false;
  std::vector<uint8_t> best(g.pos.size());
  for (size_t c = 0; c < g.pos.size(); ++c) best[c] = g.cls[c] == smallest ? kDel : kOpen;
  Search s = start_search(g, size, limit, used, g.tri.size() >= remember);
  SplitCount sc = split_count(sp);
  s.split = &sc;
  // A part that needs no cell keeps all of them.
  bool fits = true;
  for (size_t p = 0; p < sp.fewest.size() && fits; ++p)
    if (sp.fewest[p] == 0)
      for (int32_t k = sp.first[p]; k < sp.first[p + 1] && fits; ++k)
        fits = assign(s, sp.cells[size_t(k)], kKeep);
  Found r = fits ? decide_by_witness(s, best) : Found::kGaveUp;
  o.steps = s.steps;
  if (r == Found::kGaveUp) return false;
  o.solved = true;
  o.found = o.lower = size;
  for (size_t c = 0; c < g.pos.size(); ++c)
    if (best[c] == kDel) positions.push_back(g.pos[c]);
  return true;
}

// Solves one group within limit steps. A solve of the relaxation costs
// several passes over the group, and along bands the refuted states settle
// the questions sooner, so the search first goes without it for a few
// thousand nodes; a group that needs more is then solved again with it.
Outcome solve_group(const Group& g, uint64_t limit, size_t remember, Relax relaxed, std::vector<int32_t>& positions) {
  constexpr uint64_t kTrialNodes = 4000;
  if (relaxed == Relax::kNever || !worth_relaxing(g)) return solve_with(g, limit, 0, remember, nullptr, positions);
  uint64_t trial = relaxed == Relax::kAlways ? 0 : std::min(limit, kTrialNodes * (1 + g.tri.size()));
  uint64_t used = 0;
  if (trial > 0) {
    Outcome o = solve_with(g, trial, 0, remember, nullptr, positions);
    if (o.solved || trial == limit) return o;
    used = o.steps;
  }
  Relaxation relax = relaxation_of(g, used);
  return solve_with(g, limit, used, remember, &relax, positions);
}

// Solves one group as solve_group does, trying the split bound first. Where
// the packing already proves the fewest, the search without it goes first
// for a few dozen passes: along a band in the order of positions it
// settles a question of the second phase with the states refuted before in
// a node or two, while with the split the question's chain of forced
// decisions runs on until it meets a contradiction. The steps of a try
// that does not answer are counted, not taken from the budget, so that the
// answer and whether there is one never depend on it.
Outcome solve_split_group(const Group& g, uint64_t limit, size_t remember, Relax relaxed,
                          std::vector<int32_t>& positions) {
  constexpr uint64_t kTrialPasses = 32;
  int32_t size = 0;
  smallest_class(g, size);
  Outcome o;
  uint64_t tried = 0;
  if (root_bound(g) >= size) {
    uint64_t trial = std::min(limit, kTrialPasses * (1 + g.tri.size()));
    o = solve_group(g, trial, remember, relaxed, positions);
    if (o.solved || trial == limit) return o;
    tried = o.steps;
  }
  bool split = solve_split(g, limit, remember, positions, o);
  if (split) {
    o.steps += tried;
    return o;
  }
  tried += o.steps;
  int32_t proven = o.lower;
  o = solve_group(g, limit, remember, relaxed, positions);
  o.steps += tried;
  if (!o.solved) o.lower = std::max(o.lower, proven);
  return o;
}

// Across a band more than two rows high the breadth-first packing leaves
// gaps; a sweep along one lattice axis often packs it better. When the packing
// does not already prove the smallest colour class, the sweeps along the
// three axes are tried and the order with the largest packing kept; not
// for a small group, which the search settles sooner than the sweeps.
// O(triangles log triangles) per sweep.
void sweep_if_better(Group& g, const std::vector<Cell>& xy) {
  if (g.tri.size() < 2000) return;
  int32_t size = 0;
  smallest_class(g, size);
  int32_t best = root_bound(g);
  if (best >= size) return;
  std::vector<int32_t> keep = g.order;
  std::vector<std::array<int64_t, 2>> at(g.tri.size());
  for (int axis = 0; axis < 3; ++axis) {
    for (size_t t = 0; t < g.tri.size(); ++t) {
      int64_t x = 0, y = 0;
      for (int32_t c : g.tri[t]) x += xy[size_t(g.pos[size_t(c)])].x, y += xy[size_t(g.pos[size_t(c)])].y;
      if (axis == 0) at[t] = {x, y};
      else if (axis == 1) at[t] = {y, x};
      else at[t] = {x + y, x};
    }
    std::iota(g.order.begin(), g.order.end(), 0);
    std::sort(g.order.begin(), g.order.end(), [&](int32_t a, int32_t b) { return at[size_t(a)] < at[size_t(b)]; });
    int32_t lower = root_bound(g);
    if (lower > best) best = lower, keep = g.order;
  }
  g.order = keep;
}

// Calls f(i) for i = 0 .. count-1 on up to threads threads, each taking
// the next i as it comes free; f(i, w) also learns its thread w, and a
// thread stops when it returns false.
template <class F>
void on_threads(unsigned threads, size_t count, F f) {
  std::atomic<size_t> next{0};
  auto work = [&](size_t w) {
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      if constexpr (std::is_invocable_v<F, size_t, size_t>) {
        if (!f(i, w)) return;
      } else {
        f(i);
      }
    }
  };
  std::vector<std::thread> pool;
  for (size_t w = 1; w < threads && w < count && spawn(pool, work, w); ++w) {
  }
  work(0);
  for (std::thread& t : pool) t.join();
}

int32_t find_root(std::vector<int32_t>& up, int32_t a) {
  while (up[size_t(a)] != a) a = up[size_t(a)] = up[size_t(up[size_t(a)])];
  return a;
}

// The triangles of a group breadth first from start, through shared edges
// first and through shared corners only when no edge leads on; returns the
// last one reached. Along a band or a ring this is the order of the strip,
// in which a greedy packing is largest: each cell then holds an interval of
// the order.
int32_t breadth_first(Group& g, int32_t start, std::vector<uint8_t>& seen) {
  g.order.assign(1, start);
  std::fill(seen.begin(), seen.end(), 0);
  seen[size_t(start)] = 2;  // 1: waiting in later, 2: in the order
  std::vector<int32_t> later;  // met at a corner only
  for (size_t i = 0, l = 0;; ++i) {
    if (i == g.order.size()) {
      while (l < later.size() && seen[size_t(later[l])] == 2) ++l;
      if (l == later.size()) break;
      seen[size_t(later[l])] = 2;
      g.order.push_back(later[l++]);
    }
    const auto& t = g.tri[size_t(g.order[i])];
    for (int32_t c : t)
      for (int32_t k = g.first[size_t(c)]; k < g.first[size_t(c) + 1]; ++k) {
        int32_t u = g.list[size_t(k)];
        if (seen[size_t(u)] == 2) continue;
        int shared = 0;
        for (int32_t d : g.tri[size_t(u)]) shared += d == t[0] || d == t[1] || d == t[2];
        if (shared >= 2) {
          seen[size_t(u)] = 2, g.order.push_back(u);
        } else if (!seen[size_t(u)]) {
          seen[size_t(u)] = 1, later.push_back(u);
        }
      }
  }
  return g.order.back();
}

// The groups of triangles that hang together through shared cells, each
// with its cells numbered from the highest position down. A repeated cell
// is represented by its first position: deleting it there gives the
// smallest positions.
std::vector<Group> make_groups(const std::vector<Cell>& xy, unsigned threads) {
  CellSet set = make_set(xy);
  size_t D = size_t(rank_cells(set));
  std::vector<int32_t> first_pos(D, -1);
  for (size_t i = 0; i < xy.size(); ++i) {
    int32_t& f = first_pos[member_slot(set, xy[i])];
    if (f < 0) f = int32_t(i);
  }
  // Every triangle once, at its anchor, as slots, and each cell's colour
  // class. The set is walked in the order of its slots (the ranks count
  // the members word by word), so that the set, the union-find and the
  // classes are read in the order of memory whatever the input's order.
  std::vector<std::array<int32_t, 3>> tris;
  std::vector<int32_t> up(D);
  std::vector<uint8_t> cls(D);
  std::iota(up.begin(), up.end(), 0);
  int32_t sp = 0;
  for_each_cell(set, [&](Cell p) {
    cls[size_t(sp)] = uint8_t(color_class(p));
    unsigned m = anchored(around_mask(set, p));
    for (int k = 0; k < 2; ++k) {
      if (!((m >> k) & 1)) continue;
      int d = anchor_dir(k);
      std::array<int32_t, 3> t{sp, int32_t(present_slot(set, p, d)), int32_t(present_slot(set, p, d + 1))};
      tris.push_back(t);
      up[size_t(find_root(up, t[1]))] = find_root(up, t[0]);
      up[size_t(find_root(up, t[2]))] = find_root(up, t[0]);
    }
    ++sp;
  });
  // Group the triangles by their root.
  std::vector<int32_t> group_of(D, -1), local(D, -1);
  std::vector<Group> groups;
  for (const auto& t : tris) {
    int32_t r = find_root(up, t[0]);
    if (group_of[size_t(r)] < 0) group_of[size_t(r)] = int32_t(groups.size()), groups.emplace_back();
    Group& g = groups[size_t(group_of[size_t(r)])];
    g.tri.push_back(t);
  }
  // The groups share no cell, so each thread may write the cells of its
  // own groups into local.
  on_threads(threads, groups.size(), [&](size_t i) {
    Group& g = groups[i];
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
      g.cls.push_back(cls[size_t(cells[k])]);
    }
    for (auto& t : g.tri)
      for (int32_t& c : t) c = local[size_t(c)];
    index_triangles(g);
    sweep_if_better(g, xy);
  });
  return groups;
}

}  // namespace

ExactResult exact_cover(const std::vector<Cell>& xy, uint64_t group_steps, size_t remember, Relax relaxed,
                        unsigned threads, size_t split_from) {
  ExactResult res;
  threads = std::max(threads, 1u);
  std::vector<Group> groups = make_groups(xy, threads);
  res.groups = int32_t(groups.size());
  // Share done by cells, so that one giant group shows as the work it is.
  uint64_t cells = 0;
  for (const Group& g : groups) cells += g.pos.size(), res.largest = std::max(res.largest, int32_t(g.pos.size()));
  progress_phase("searching", cells);
  // A group's outcome depends on nothing outside it, so the threads take
  // the groups in their order, each as it comes free, and the outcomes are
  // joined in that order: the result is the same for every thread count.
  // A group after the first one given up on only counts with its bounds,
  // so none is started once one before it has been given up on.
  std::vector<Outcome> outcome(groups.size());
  std::vector<std::vector<int32_t>> positions(threads);
  std::atomic<size_t> failed{groups.size()};
  std::atomic<uint64_t> done{0};
  on_threads(threads, groups.size(), [&](size_t i, size_t w) {
    if (i >= failed.load()) return false;
    // The split bound where it may answer (exact/partition.h).
    const Group& g = groups[i];
    outcome[i] = g.tri.size() >= split_from ? solve_split_group(g, group_steps, remember, relaxed, positions[w])
                                            : solve_group(g, group_steps, remember, relaxed, positions[w]);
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
      smallest_class(groups[i], size);
      res.found += size;
      res.lower += root_bound(groups[i]);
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
  std::vector<uint8_t> best;
  for (const Group& g : make_groups(xy, 1)) {
    // A search step costs a pass over the group: a very large group gets
    // its packing bound only.
    uint64_t limit = g.tri.size() <= 100'000 ? nodes * (1 + g.tri.size()) : 0;
    Outcome o = count_group(g, limit, best);
    if (!o.solved && worth_relaxing(g)) {
      // Not proven: the relaxation's bound, which is seldom below the
      // packing's.
      uint64_t work = 0;
      Relaxation r = relaxation_of(g, work);
      std::vector<uint8_t> open(g.pos.size(), kOpen);
      o.lower = int32_t(std::max<int64_t>(o.lower, relax_bound(r, g.tri, open, INT32_MAX, 1 << 22).lower));
    }
    // Not proven: the sum of a split, which along a band reaches the
    // fewest where no packing does (exact/partition.h).
    if (!o.solved) {
      uint64_t work = 0;
      o.lower = int32_t(std::max<int64_t>(o.lower, best_split(g, UINT64_MAX, work).lower));
    }
    lower += o.lower;
  }
  return lower;
}

}  // namespace tri
