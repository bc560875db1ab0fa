/*
 * Fills a scene in passes over one flag byte per slot: repeats in the input, the removals of each
 * answer, the triangles, then the totals. The triangle pass reads the removal flags, so those of
 * both answers must be complete before it.
 */
#include "draw/scene.h"

namespace tri {

Scene make_scene(const std::vector<Cell>& xy, const std::vector<const std::vector<Cell>*>& answers) {
  Scene s;
  s.set = make_set(xy);
  s.cells = xy.size();
  s.distinct = size_t(rank_cells(s.set));
  s.flags.assign(s.distinct, 0);
  s.answers = int(answers.size());
  // A cell seen once has kTwice set as a mark here, cleared after the pass;
  // without repeats there is nothing to find.
  if (s.cells > s.distinct) {
    for (Cell c : xy) {
      uint8_t& f = s.flags[member_slot(s.set, c)];
      if (f & kTwice) f |= kRepeat;
      f |= kTwice;
    }
    for (uint8_t& f : s.flags) {
      // Cleared before the answers are read, since there the same bit marks a cell listed more
      // than once.
      f &= uint8_t(~kTwice);
      s.repeated += (f & kRepeat) != 0;
    }
  }
  std::vector<uint8_t> seen;
  for (int k = 0; k < s.answers; ++k) {
    Side& side = s.side[k];
    seen.assign(s.distinct, 0);
    side.listed = answers[size_t(k)]->size();
    for (Cell c : *answers[size_t(k)]) {
      int32_t slot = slot_of(s.set, c);
      if (slot < 0) {
        if (side.stray++ == 0) side.first_stray = c;
        continue;
      }
      uint8_t& m = seen[size_t(slot)];
      // m stops at 2, so a cell listed three times sees 0, 1, 2 and adds to twice only once.
      if (m == 1) {
        s.flags[size_t(slot)] |= kTwice;
        ++side.twice;
      }
      if (m < 2) ++m;
      s.flags[size_t(slot)] |= gone(k);
    }
    for (uint8_t m : seen) side.removed += m != 0;
  }
  for_each_triangle_slots(s.set, [&](Cell, int, size_t a, size_t b, size_t c) {
    ++s.triangles;
    s.flags[a] |= kInTriangle, s.flags[b] |= kInTriangle, s.flags[c] |= kInTriangle;
    // A triangle is left only when none of its corners is removed, so the merged flags settle it
    // in one test.
    uint8_t any = s.flags[a] | s.flags[b] | s.flags[c];
    for (int k = 0; k < s.answers; ++k) {
      bool left = (any & gone(k)) == 0;
      s.side[k].left += left;
      if (left) s.flags[a] |= left_by(k);
    }
  });
  for (uint8_t f : s.flags) {
    s.in_triangle += (f & kInTriangle) != 0;
    s.both += (f & (kGone1 | kGone2)) == (kGone1 | kGone2);
  }
  return s;
}

}  // namespace tri
