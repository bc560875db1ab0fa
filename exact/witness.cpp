// The second phase: the positions from the highest down against a
// witness, a shortest list that agrees with the decisions so far. A cell
// the witness keeps costs nothing; one it deletes is settled by a swap, a
// colour class, a repair near it, the relaxation's bound with the cell
// kept on a patch around it or on the whole group (with the odd-cycle
// cuts its state calls for, exact/asked_cuts.cpp), a witness solved
// exactly on windows around it (exact/windowed.cpp), a search bounded by
// the room those prices leave (exact/slack.h), a witness rounded over the
// whole group (exact/rebuild.cpp), or a branch and bound asking whether
// it can be kept. At most three searches, one close solve of the
// relaxation, its rounds of cuts and two roundings per cell.
#include "exact/internal.h"

#include <algorithm>
#include <array>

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

// The colour classes of the fewest cells that agree with every decision
// so far. Each is a list, as every triangle holds one cell of each class;
// in a full region the answer is one of them, and the witness the first
// phase leaves is not always that one. A class once contradicted stays
// so: the decisions of the phase are never taken back.
struct Classes {
  std::array<bool, 3> agree{};
  size_t seen = 0;  // the decisions on the trail already compared
};

Classes start_classes(const Search& s) {
  Classes k;
  std::array<int32_t, 3> count{0, 0, 0};
  for (uint8_t c : s.g->cls) ++count[c];
  for (size_t i = 0; i < 3; ++i) k.agree[i] = count[i] == s.budget;
  return k;
}

// A class of the fewest cells that agrees with the decisions and keeps c,
// or -1. O(the decisions since the last call).
int class_for(Search& s, Classes& k, int32_t c) {
  const Group& g = *s.g;
  for (; k.seen < s.trail.size(); ++k.seen) {
    int32_t u = s.trail[k.seen];
    for (size_t i = 0; i < 3; ++i)
      if ((g.cls[size_t(u)] == i) != (s.status[size_t(u)] == kDeleted)) k.agree[i] = false;
  }
  s.steps += 1;
  for (size_t i = 0; i < 3; ++i)
    if (k.agree[i] && g.cls[size_t(c)] != i) return int(i);
  return -1;
}

// Whether the relaxation, solved more closely than at a node, bounds the
// state past the budget: where the answer is a colour class or a band's
// pattern, the prices with the question's cell kept settle it in a few
// thousand iterations, while a search from that state meets the same
// loose bound at every node. Within a share of the steps left. The solve
// starts from the point of the last one that refuted its question, where
// there was one: the questions a whole solve settles come in runs of
// alike cells (the end of a band's partial row), and from the last proof
// the next one is a few hundred iterations away, against tens of
// thousands from the point the cheaper questions left. proof takes the
// point of a solve that refutes, and bound the solve's bound.
bool bound_refutes(Search& s, RelaxPoint& proof, double& bound) {
  const Group& g = *s.g;
  uint64_t pass = (g.tri.size() + g.pos.size()) / 2 + 1;
  uint64_t left = s.limit > s.steps ? s.limit - s.steps : 0;
  int32_t most = int32_t(std::min<uint64_t>(left / (kTuning.refute_share * pass), uint64_t(kTuning.refute_iterations)));
  bound = -1e300;
  if (most <= 0) return false;
  Relaxation& r = *s.relax;
  if (!proof.x.empty()) start_from(r, proof);
  int32_t warm = r.warm, cap = r.most;
  r.warm = r.most = most;
  RelaxBound b = relax_bound(r, g.tri, s.status, s.budget, most);
  r.warm = warm, r.most = cap;
  s.steps += b.work;
  bound = b.exact;
  if (b.lower <= s.budget) return false;
  proof = point_of(r);
  return true;
}

// Decides the cells the relaxation's last prices decide in the current
// state, without solving it again: a pass over the group. False when
// those prices bound the state past the budget or a cell contradicts.
bool fix_by_prices(Search& s) {
  // No solve took place, so the iterations of the next one stay as they are.
  int32_t warm = s.relax->warm;
  bool ok = relax_fix(s, 0);
  s.relax->warm = warm;
  return ok;
}

// Whether the held prices, re-priced on patches around c of growing
// size, bound the state with c kept past the budget: in a full region a
// kept cell moves the relaxation only near it, so a patch refutes it for
// a pass over the cells where a solve of the whole group takes many.
// Holds the relaxation's last prices first when none are held.
// The largest patch leaves its prices in last.
bool patch_refutes(Search& s, int32_t c, PatchPrices& last) {
  const Group& g = *s.g;
  if (s.held.price.empty()) hold_prices(*s.relax, g.tri, s.held, s.steps);
  for (size_t i = 0; i < kTuning.patches.size(); ++i) {
    auto [radius, iterations] = kTuning.patches[i];
    PatchPrices* out = i + 1 == kTuning.patches.size() ? &last : nullptr;
    if (patch_bound(s.held, g.tri, g.first, g.list, s.status, s.relax->value, c, radius, iterations, s.budget,
                    s.steps, out) > s.budget)
      return true;
  }
  return false;
}

// Whether a list within the budget agrees with the decisions, searched
// within passes passes over the group with the room of prices that bound
// the state just short of the budget (exact/slack.h) and no solve at the
// nodes, branching on the cells fractions leaves fractional and
// following the witness: a node then costs a pass, not a solve, and
// where the relaxation sits at the budget the room settles most cells at
// once. A gave-up leaves the decisions to the caller to take back.
Found room_search(Search& s, Slack& room, std::vector<double>& fractions, const std::vector<CellState>& witness,
                  uint64_t passes, std::vector<CellState>& out) {
  const Group& g = *s.g;
  uint64_t limit = s.limit;
  s.limit = std::min(limit, s.steps + passes * (1 + g.tri.size()));
  s.slack = &room;
  s.guide = &witness;
  std::swap(s.relax->value, fractions);
  Found r = search(s, out, kAll);
  std::swap(s.relax->value, fractions);
  s.guide = nullptr;
  s.slack = nullptr;
  s.limit = limit;
  return r;
}

// The room of the largest patch's prices, searched within passes passes:
// the fractions are the patch's, every cell outside it whole, so that the
// branches stay near c.
Found patch_search(Search& s, const PatchPrices& last, const std::vector<CellState>& witness, uint64_t passes,
                   std::vector<CellState>& out) {
  Slack room;
  if (!slack_of_patch(s, room, last)) return Found::kNo;
  std::vector<double> fractions(s.g->pos.size(), 0.0);
  for (size_t i = 0; i < last.cells.size(); ++i) fractions[size_t(last.cells[i])] = last.x[i];
  return room_search(s, room, fractions, witness, passes, out);
}

// Whether a list of the fewest cells keeps c given the decisions, found
// in out; mark is the trail before the question, to which it returns,
// near whether the search near the cells just decided settled it,
// patched whether a patch did, proof the point of the last whole solve
// that refuted a question, and room_passes the passes of the next search
// with a patch's room. A patch of the relaxation first; then the witness
// solved exactly on windows around the cell, for a yes whose list moves
// the witness along a band (exact/windowed.cpp); a search with the room
// the patch's prices leave; then dominance near the cells just decided,
// which with the states already refuted settles a question along a band
// or ring in a few steps, within the cost of a few passes over the
// group. Then a witness rounded over the whole group from the last
// fractions, for a yes whose list differs from the witness far from c,
// briefly, as it spares the close solve; the relaxation solved closely,
// and a search with the room of its prices; the relaxation with the cuts
// its fractions call for; the rounding again from its fractions, at more
// length; and else a search from every cell, as the
// search within one group of many cells then takes fewer nodes.
Found ask(Search& s, std::vector<CellState>& witness, int32_t c, size_t mark, std::vector<CellState>& out,
          bool& near, bool& patched, RelaxPoint& proof, uint64_t& room_passes) {
  const Group& g = *s.g;
  near = true;
  patched = false;
  if (!assign(s, c, kKept)) return Found::kNo;
  PatchPrices last;
  if (s.relax && g.tri.size() >= kTuning.patch_from && patch_refutes(s, c, last)) {
    patched = true;
    return Found::kNo;
  }
  // Where the questions are hard enough to pay for the windows: in a
  // smaller group, or with the split's counts, the later tries cost less;
  // and where the group is no denser than a band or a blob with holes.
  bool windows = s.relax && g.tri.size() >= kTuning.local_from &&
                 double(g.tri.size()) <= kTuning.local_density * double(g.pos.size());
  if (windows && window_witness(s, witness, mark, out)) return Found::kYes;
  if (!last.rows.empty()) {
    Found r = patch_search(s, last, witness, room_passes, out);
    if (s.steps > s.limit) return Found::kGaveUp;
    // Each search that settles its question doubles the passes of the
    // next, each that gives up halves them: where they settle (a dense
    // blob) the hard ones get their passes, where they give up in a row
    // (a tree, whose prices leave the room narrow but the choices many)
    // they cost little.
    room_passes = r == Found::kGaveUp ? std::max(room_passes / 2, kTuning.room_patch_least)
                                      : std::min(room_passes * 2, kTuning.room_patch_most);
    if (r != Found::kGaveUp) {
      patched = true;
      return r;
    }
    undo_to(s, mark);
    if (!assign(s, c, kKept)) return Found::kNo;
  }
  uint64_t limit = s.limit;
  s.limit = std::min(limit, s.steps + kTuning.question_passes * (1 + g.tri.size()));
  Found r = s.memo.on ? search(s, out, mark) : Found::kGaveUp;
  s.limit = limit;
  if (r != Found::kGaveUp || s.steps > limit) return r;
  near = false;
  undo_to(s, mark);
  if (!assign(s, c, kKept)) return Found::kNo;
  if (s.relax && g.tri.size() >= kTuning.rebuild_first_from && rebuild_witness(s, out, kTuning.rebuild_first_passes))
    return Found::kYes;
  double bound = 0;
  if (s.relax && bound_refutes(s, proof, bound)) return Found::kNo;
  if (s.relax) {
    // The close solve's prices, just short of the budget, and its fractions.
    Slack room;
    if (!slack_of_relaxation(s, room)) return Found::kNo;
    std::vector<double> fractions = s.relax->value;
    r = room_search(s, room, fractions, witness, kTuning.room_passes, out);
    if (r != Found::kGaveUp || s.steps > limit) return r;
    undo_to(s, mark);
    if (!assign(s, c, kKept)) return Found::kNo;
  }
  if (s.relax && cuts_refute(s, proof, bound)) return Found::kNo;
  if (s.relax && rebuild_witness(s, out)) return Found::kYes;
  // Following the witness wherever the question leaves it free finds a
  // list near it first: a yes then costs a dive, not a tree.
  s.guide = &witness;
  r = search(s, out, kAll);
  s.guide = nullptr;
  return r;
}

}  // namespace

// The positions against a witness, a list of the fewest cells that agrees
// with every decision so far: from the highest position down, a cell the
// witness keeps is kept at no cost; for one it deletes, a swap, a colour
// class, a repair or else a search asks whether some list of that length
// keeps it given the decisions, and its list becomes the witness, or else
// the cell is deleted. Each cell is asked about once, so the work is at
// most the number of cells times one search; the witness ends as the
// answer.
Found decide_by_witness(Search& s, std::vector<CellState>& witness) {
  const Group& g = *s.g;
  std::vector<CellState> found;
  RelaxPoint proof;
  uint64_t room_passes = kTuning.room_patch_first;
  // What the relaxation decides holds for every list of this length, so
  // it stands for the whole phase; it is asked again after each cell the
  // witness could not keep, as the bound is then tighter.
  if (s.relax && !relax_fix(s)) return Found::kGaveUp;
  Classes classes = start_classes(s);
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
    int k = class_for(s, classes, int32_t(c));
    if (k >= 0) {
      for (size_t u = 0; u < g.pos.size(); ++u) witness[u] = g.cls[u] == k ? kDeleted : kKept;
      s.steps += g.pos.size();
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
    uint64_t asked = s.steps;
    bool near = false, patched = false;
    Found r = ask(s, witness, int32_t(c), mark, found, near, patched, proof, room_passes);
    asked = s.steps - asked;
    undo_to(s, mark);
    if (r == Found::kGaveUp) return r;
    if (r == Found::kYes) {
      witness = found;
      assign(s, int32_t(c), kKept);
      s.held.price.clear();
    } else {
      assign(s, int32_t(c), kDeleted);
      // After a question settled near its cell in a few hundred passes, a
      // solve would cost more than the question did: the last prices
      // decide what they can with the cell deleted. A harder one has moved
      // the relaxation's point far enough that a solve pays.
      bool cheap = near && asked < kTuning.fix_passes * (1 + g.tri.size());
      if (s.relax && !(cheap ? fix_by_prices(s) : relax_fix(s))) return Found::kGaveUp;
      // Any other question solved the whole relaxation, whose prices then
      // serve the next patches better than those held.
      if (!patched) s.held.price.clear();
    }
  }
  return Found::kYes;
}

}  // namespace tri::exact
