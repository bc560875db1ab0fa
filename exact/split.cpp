// The split bound's glue (exact/partition.h): the split with the largest
// sum for a group, the counts per part kept as cells change, and the
// triangle to branch on under it. A few dozen passes over the group for
// the split; O(1) per decision and O(the cells decided) per node after.
#include "exact/internal.h"

#include <algorithm>
#include <cstdint>

namespace tri::exact {

// Split bound: the part of v notes its change; the open cells of a part
// that has its fewest are to be kept.
bool split_note(Search& s, int32_t v, CellState w) {
  s.full.clear();
  bool fits = split_change(*s.split, v, kOpen, w, s.status, s.full);
  for (int32_t u : s.full) s.queue.push_back(u), s.want.push_back(kKept);
  return fits;
}

// Split bound: whether the parts that changed still fit, and the surviving
// triangle to branch on: one with the fewest free corners among those of
// the cells decided since the node began, else the first in the packing's
// order, -1 when every triangle is hit. O(the cells decided), and a pass
// over the triangles only when none of theirs survives.
int32_t split_pick(Search& s, size_t since, bool& ok) {
  const Group& g = *s.g;
  ok = split_holds(*s.split, g.tri, s.status, s.hit, s.steps);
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

namespace {

// The slabs' split with the largest sum over the three lattice directions,
// stopping at target; within slab_passes passes over the group, added to
// used. Its lower is -1 without the cells' places or within the work.
Split best_slabs(const Group& g, int32_t target, uint64_t limit, uint64_t& used) {
  Split best;
  if (!g.xy) return best;
  uint64_t most = used + std::min(limit, kTuning.slab_passes * (1 + g.tri.size()));
  std::vector<int> widths(kTuning.slab_widths.begin(), kTuning.slab_widths.end());
  std::vector<int32_t> line(g.pos.size());
  for (int axis = 0; axis < 3 && best.lower < target && used < most; ++axis) {
    auto at = [&](size_t c) {
      const Cell& p = (*g.xy)[size_t(g.pos[c])];
      return axis == 0 ? int64_t(p.x) : axis == 1 ? int64_t(p.y) : int64_t(p.x) + p.y;
    };
    int64_t least = INT64_MAX;
    for (size_t c = 0; c < g.pos.size(); ++c) least = std::min(least, at(c));
    for (size_t c = 0; c < g.pos.size(); ++c) line[c] = int32_t(at(c) - least);
    Split sp = slab_split(line, g.cls, g.tri, g.order, widths, target, most - used);
    used += sp.work + 2 * g.pos.size();
    if (sp.lower > best.lower) best = std::move(sp);
  }
  return best;
}

}  // namespace

// The split of the group with the largest sum, which stops at the
// smallest colour class: the packing itself where it reaches the class,
// else the packing with a rest around the cells it leaves out, a few
// triangles wide, else slabs of lines across a band. Adds the work to
// used, within a few dozen passes over the group and the slabs' own; its
// lower is -1 when no rest was counted.
Split best_split(const Group& g, uint64_t limit, uint64_t& used) {
  int32_t size = 0;
  smallest_class(g, size);
  Search root = start_search(g, 0, 0, 0);
  int32_t packed = 0;
  bound(root, packed);
  used += 1 + g.tri.size();
  CountRest count = [&](const std::vector<int32_t>& cells, const std::vector<int32_t>& tris, uint64_t lim,
                        uint64_t& steps) {
    Group sub = sub_group(g, cells, tris);
    std::vector<CellState> found;
    Outcome c = count_group(sub, lim, found);
    steps += c.steps;
    return c.solved ? c.found : -1;
  };
  // The rests are counted within a few dozen passes over the group: one
  // that takes more is not the short strip this is for.
  uint64_t counts = used + std::min(limit, kTuning.split_rest_passes * (1 + g.tri.size()));
  std::vector<int> radii(kTuning.rest_radii.begin(), kTuning.rest_radii.end());
  if (packed == size) radii = {0};
  Split best;
  for (int radius : radii) {
    Split sp = split_of(int32_t(g.pos.size()), g.tri, g.first, g.list, g.order, root.pack.packed, radius, count,
                        counts > used ? counts - used : 0);
    used += sp.work;
    if (sp.lower > best.lower) best = std::move(sp);
    if (best.lower == size) break;
  }
  if (best.lower < size) {
    Split sl = best_slabs(g, size, limit, used);
    if (sl.lower > best.lower) best = std::move(sl);
  }
  return best;
}

}  // namespace tri::exact
