// A node's state: assigning a cell with everything that follows from it
// (a kept pair deletes the third corner), taking decisions back in the
// order made, and the memo of states refuted before, keyed by a 128-bit
// hash of the surviving triangles with their kept corners. An assignment
// costs the triangles of the cells it decides; a memo look-up O(1).
#include "exact/internal.h"

namespace tri::exact {

namespace {

// A well-mixed word from a counter (splitmix64): the keys' random words.
uint64_t mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15u;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

// Takes triangle t into the key or out of it, with its kept corners.
inline void flip(Search& s, int32_t t) {
  if (!s.memo.on) return;
  uint64_t z = 2 * (8 * uint64_t(t) + s.memo.corners[size_t(t)]);
  s.memo.key.a ^= mix(z);
  s.memo.key.b ^= mix(z + 1);
}

// Corner v of triangle t changes between kept and not.
void turn(Search& s, int32_t t, int32_t v) {
  const auto& c = s.g->tri[size_t(t)];
  bool live = s.memo.on && !s.hit[size_t(t)];
  if (live) flip(s, t);
  s.memo.corners[size_t(t)] ^= uint8_t(c[0] == v ? 1 : c[1] == v ? 2 : 4);
  if (live) flip(s, t);
}

}  // namespace

// Whether the state is known hopeless with the deletions made; else notes
// it, to be learnt should the node fail.
bool hopeless(Search& s) {
  Memo& m = s.memo;
  if (!m.on) return false;
  auto it = m.refuted.find(m.key.a);
  if (it != m.refuted.end() && it->second.first == m.key.b && s.dels + it->second.second > s.budget) return true;
  m.path.push_back({m.key, s.dels});
  return false;
}

// The node failed without running out of steps: every state it passed
// through needs more deletions than the budget left it.
void learn(Search& s) {
  Memo& m = s.memo;
  if (s.steps <= s.limit)
    for (const auto& [k, dels] : m.path) {
      auto it = m.refuted.find(k.a);
      if (it == m.refuted.end()) {
        if (m.refuted.size() < kTuning.memo_most) m.refuted.emplace(k.a, std::make_pair(k.b, s.budget - dels + 1));
      } else if (it->second.first == k.b) {
        it->second.second = std::max(it->second.second, s.budget - dels + 1);
      }
    }
  m.path.clear();
}

// Assigns c and everything that follows from it; false on a contradiction
// or when the budget is exceeded.
bool assign(Search& s, int32_t c, CellState st) {
  const Group& g = *s.g;
  s.queue.assign(1, c);
  s.want.assign(1, st);
  for (size_t qi = 0; qi < s.queue.size(); ++qi) {
    int32_t v = s.queue[qi];
    CellState w = s.want[qi];
    if (s.status[size_t(v)] == w) continue;
    if (s.status[size_t(v)] != kOpen) return false;
    s.status[size_t(v)] = w;
    s.trail.push_back(v);
    // Every count is updated before a contradiction is reported, so that
    // undo_to can take the whole assignment back.
    Slack* room = s.slack;
    if (w == kDeleted) {
      if (room) room->used += room->del[size_t(v)];
      for (int32_t k = g.first[size_t(v)]; k < g.first[size_t(v) + 1]; ++k) {
        int32_t t = g.list[size_t(k)];
        if (s.hit[size_t(t)]++ == 0) {
          flip(s, t), --s.alive;
          // A second hit would spend more than is left: the other corners stay.
          if (room && room->price[size_t(t)] > room->room - room->used)
            for (int32_t u : g.tri[size_t(t)])
              if (s.status[size_t(u)] == kOpen) s.queue.push_back(u), s.want.push_back(kKept);
        } else if (room) {
          room->used += room->price[size_t(t)];
        }
      }
      bool fits = !s.split || split_note(s, v, kDeleted);
      if (++s.dels > s.budget || !fits || (room && room->used > room->room)) return false;
      continue;
    }
    if (room) room->used += room->keep[size_t(v)];
    bool clash = false;
    for (int32_t k = g.first[size_t(v)]; k < g.first[size_t(v) + 1]; ++k) {
      int32_t t = g.list[size_t(k)];
      if (s.memo.on) turn(s, t, v);
      ++s.kept[size_t(t)];
      if (s.hit[size_t(t)]) continue;
      if (s.kept[size_t(t)] == 3) clash = true;
      if (s.kept[size_t(t)] == 2) {
        for (int32_t u : g.tri[size_t(t)])
          if (s.status[size_t(u)] == kOpen) s.queue.push_back(u), s.want.push_back(kDeleted);
      }
    }
    if (s.split) split_note(s, v, kKept);
    if (clash || (room && room->used > room->room)) return false;
  }
  return true;
}

void undo_to(Search& s, size_t mark) {
  const Group& g = *s.g;
  while (s.trail.size() > mark) {
    int32_t v = s.trail.back();
    s.trail.pop_back();
    CellState w = s.status[size_t(v)];
    for (int32_t k = g.first[size_t(v)]; k < g.first[size_t(v) + 1]; ++k) {
      int32_t t = g.list[size_t(k)];
      if (w == kDeleted) {
        if (--s.hit[size_t(t)] == 0) flip(s, t), ++s.alive;
        else if (s.slack) s.slack->used -= s.slack->price[size_t(t)];
      } else {
        if (s.memo.on) turn(s, t, v);
        --s.kept[size_t(t)];
      }
    }
    if (w == kDeleted) --s.dels;
    if (s.slack) s.slack->used -= w == kDeleted ? s.slack->del[size_t(v)] : s.slack->keep[size_t(v)];
    if (s.split) split_change(*s.split, v, w, kOpen, s.status, s.full);
    s.status[size_t(v)] = kOpen;
  }
}

Search start_search(const Group& g, int32_t budget, uint64_t limit, uint64_t used, bool memo,
                    Relaxation* relax) {
  Search s;
  s.g = &g;
  s.relax = relax;
  s.status.assign(g.pos.size(), kOpen);
  s.kept.assign(g.tri.size(), 0);
  s.hit.assign(g.tri.size(), 0);
  s.pack.stamp.assign(g.pos.size(), 0);
  s.pack.owner.assign(g.pos.size(), 0);
  s.dom.stamp.assign(g.pos.size(), 0);
  s.memo.corners.assign(g.tri.size(), 0);
  s.alive = int64_t(g.tri.size());
  s.memo.on = memo;
  for (size_t t = 0; t < g.tri.size(); ++t) flip(s, int32_t(t));
  s.budget = budget;
  s.limit = limit;
  s.steps = used;
  return s;
}

}  // namespace tri::exact
