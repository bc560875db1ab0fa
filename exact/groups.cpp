// The groups of triangles that hang together, built from the cell set on
// several threads: each group's cells numbered from the highest position
// down, the triangles of each cell, and the order the packing takes them
// in (breadth first along the strip, or a sweep along an axis where that
// packs more). O(n log n) for the set, O(triangles) per group after, and a
// sort of its triangles per sweep.
#include "exact/internal.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "lattice/walk.h"

namespace tri::exact {

namespace {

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

// The triangles of each cell, from g.tri in local numbers, and the order
// the packing takes them in: breadth first from a triangle far from the
// first one, an end of the strip. O(cells + triangles).
void index_triangles(Group& g) {
  Lists<> of = triangles_of_cells(g.pos.size(), g.tri);
  g.first = std::move(of.first);
  g.list = std::move(of.items);
  std::vector<uint8_t> seen(g.tri.size());
  breadth_first(g, breadth_first(g, 0, seen), seen);
}

// Across a band more than two rows high the breadth-first packing leaves
// gaps; a sweep along one lattice axis often packs it better. When the packing
// does not already prove the smallest colour class, the sweeps along the
// three axes are tried and the order with the largest packing kept; not
// for a small group, which the search settles sooner than the sweeps.
// O(triangles log triangles) per sweep.
void sweep_if_better(Group& g, const std::vector<Cell>& xy) {
  if (g.tri.size() < kTuning.sweep_from) return;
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

}  // namespace

// The given cells of g with the given triangles (connected) as a group of
// their own, in g's order of positions.
Group sub_group(const Group& g, const std::vector<int32_t>& cells, const std::vector<int32_t>& tris) {
  Group h;
  h.xy = g.xy;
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
  for_each_member(set, [&](Cell p, size_t slot) {
    cls[slot] = uint8_t(color_class(p));
    for_each_anchored(set, p, [&](int d) {
      std::array<int32_t, 3> t{int32_t(slot), int32_t(present_slot(set, p, d)), int32_t(present_slot(set, p, d + 1))};
      tris.push_back(t);
      up[size_t(find_root(up, t[1]))] = find_root(up, t[0]);
      up[size_t(find_root(up, t[2]))] = find_root(up, t[0]);
    });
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
    g.xy = &xy;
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

}  // namespace tri::exact
