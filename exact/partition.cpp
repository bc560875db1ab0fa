// The split of a group into packed triangles and counted rests, and the
// counts per part a search keeps within exactly their sum.
#include "exact/partition.h"

#include <algorithm>
#include <numeric>

#include "lattice/walk.h"

namespace tri {

namespace {

int32_t find_root(std::vector<int32_t>& up, int32_t a) {
  while (up[size_t(a)] != a) a = up[size_t(a)] = up[size_t(up[size_t(a)])];
  return a;
}

}  // namespace

Split split_of(int32_t n, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
               const std::vector<int32_t>& list, const std::vector<int32_t>& order,
               const std::vector<int32_t>& packed, int radius, const CountRest& count, uint64_t limit) {
  Split sp;
  size_t N = size_t(n);
  std::vector<int32_t> owner(N, -1);  // the packed triangle holding a cell
  for (size_t i = 0; i < packed.size(); ++i)
    for (int32_t c : tri[size_t(packed[i])]) owner[size_t(c)] = int32_t(i);
  // The rest, radius triangles out from the cells left out.
  std::vector<uint8_t> rest(N, 0);
  std::vector<int32_t> ring, next;
  for (size_t c = 0; c < N; ++c)
    if (owner[c] < 0) rest[c] = 1, ring.push_back(int32_t(c));
  for (int r = 0; r < radius && !ring.empty(); ++r) {
    next.clear();
    for (int32_t c : ring)
      for (int32_t k = first[size_t(c)]; k < first[size_t(c) + 1]; ++k)
        for (int32_t u : tri[size_t(list[size_t(k)])]) {
          if (rest[size_t(u)]) continue;
          for (int32_t w : tri[size_t(packed[size_t(owner[size_t(u)])])]) rest[size_t(w)] = 1, next.push_back(w);
        }
    ring.swap(next);
  }
  sp.work = N + tri.size();
  // The rest's pieces, joined by their own triangles.
  std::vector<int32_t> up(N);
  std::iota(up.begin(), up.end(), 0);
  auto inside = [&](size_t t) { return rest[size_t(tri[t][0])] && rest[size_t(tri[t][1])] && rest[size_t(tri[t][2])]; };
  for (size_t t = 0; t < tri.size(); ++t)
    if (inside(t)) {
      up[size_t(find_root(up, tri[t][1]))] = find_root(up, tri[t][0]);
      up[size_t(find_root(up, tri[t][2]))] = find_root(up, tri[t][0]);
    }
  // Parts: each piece of the rest, each cell of it in none of its
  // triangles (fewest 0), and each packed triangle outside it.
  sp.part.assign(N, -1);
  std::vector<int32_t> piece(N, -1);
  int32_t parts = 0;
  for (size_t c = 0; c < N; ++c) {
    if (rest[c]) {
      int32_t r = find_root(up, int32_t(c));
      if (piece[size_t(r)] < 0) piece[size_t(r)] = parts++;
      sp.part[c] = piece[size_t(r)];
    }
  }
  for (size_t i = 0; i < packed.size(); ++i) {
    const auto& t = tri[size_t(packed[i])];
    if (rest[size_t(t[0])]) continue;
    for (int32_t c : t) sp.part[size_t(c)] = parts;
    ++parts;
  }
  // Cells and own triangles per part, the triangles in the packing's order
  // (order holds every triangle once).
  Lists<> members = make_lists(size_t(parts), [&](auto&& put) {
    for (size_t c = 0; c < N; ++c) put(size_t(sp.part[c]), int32_t(c));
  });
  sp.first = std::move(members.first);
  sp.cells = std::move(members.items);
  auto own = [&](size_t t) {
    int32_t p = sp.part[size_t(tri[t][0])];
    return p == sp.part[size_t(tri[t][1])] && p == sp.part[size_t(tri[t][2])] ? p : -1;
  };
  Lists<> owned = make_lists(size_t(parts), [&](auto&& put) {
    for (int32_t t : order)
      if (int32_t p = own(size_t(t)); p >= 0) put(size_t(p), t);
  });
  sp.tfirst = std::move(owned.first);
  sp.tris = std::move(owned.items);
  // The fewest of each part: one for a packed triangle, none for a part
  // without triangles, counted for a piece of the rest.
  sp.fewest.assign(size_t(parts), 0);
  sp.lower = 0;
  std::vector<int32_t> cells, tris;
  for (size_t p = 0; p < size_t(parts); ++p) {
    int32_t nt = sp.tfirst[p + 1] - sp.tfirst[p];
    if (nt <= 1) {
      sp.fewest[p] = nt;
    } else {
      cells.assign(sp.cells.begin() + sp.first[p], sp.cells.begin() + sp.first[p + 1]);
      tris.assign(sp.tris.begin() + sp.tfirst[p], sp.tris.begin() + sp.tfirst[p + 1]);
      uint64_t used = 0;
      sp.fewest[p] = count(cells, tris, limit > sp.work ? limit - sp.work : 0, used);
      sp.work += used;
      if (sp.fewest[p] < 0) {
        sp.lower = -1;
        return sp;
      }
    }
    sp.lower += sp.fewest[p];
  }
  return sp;
}

SplitCount split_count(const Split& split) {
  SplitCount sc;
  sc.split = &split;
  sc.dels.assign(split.fewest.size(), 0);
  sc.changed.assign(split.fewest.size(), 0);
  sc.stamp.assign(split.part.size(), 0);
  return sc;
}

bool split_change(SplitCount& sc, int32_t v, CellState from, CellState st, const std::vector<CellState>& status,
                  std::vector<int32_t>& full) {
  const Split& sp = *sc.split;
  size_t p = size_t(sp.part[size_t(v)]);
  if (sp.tfirst[p + 1] - sp.tfirst[p] > 1 && !sc.changed[p]) sc.changed[p] = 1, sc.todo.push_back(int32_t(p));
  if (from == CellState::kDeleted) --sc.dels[p];
  if (st != CellState::kDeleted) return true;
  if (++sc.dels[p] > sp.fewest[p]) return false;
  if (sc.dels[p] == sp.fewest[p])
    for (int32_t k = sp.first[p]; k < sp.first[p + 1]; ++k)
      if (status[size_t(sp.cells[size_t(k)])] == CellState::kOpen) full.push_back(sp.cells[size_t(k)]);
  return true;
}

bool split_holds(SplitCount& sc, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<CellState>& status,
                 const std::vector<uint8_t>& hit, uint64_t& steps) {
  const Split& sp = *sc.split;
  while (!sc.todo.empty()) {
    size_t p = size_t(sc.todo.back());
    // A greedy packing of the part's surviving triangles on open cells.
    int32_t mark = ++sc.mark;
    std::vector<int32_t>& stamp = sc.stamp;
    int32_t need = 0;
    for (int32_t k = sp.tfirst[p]; k < sp.tfirst[p + 1]; ++k) {
      const auto& t = tri[size_t(sp.tris[size_t(k)])];
      if (hit[size_t(sp.tris[size_t(k)])]) continue;
      bool apart = true;
      for (int32_t u : t) apart = apart && !(status[size_t(u)] == CellState::kOpen && stamp[size_t(u)] == mark);
      if (!apart) continue;
      for (int32_t u : t)
        if (status[size_t(u)] == CellState::kOpen) stamp[size_t(u)] = mark;
      ++need;
    }
    steps += uint64_t(sp.tfirst[p + 1] - sp.tfirst[p]);
    // A part that fails stays marked: the node's parent is bounded anew.
    if (sc.dels[p] + need > sp.fewest[p]) return false;
    sc.changed[p] = 0;
    sc.todo.pop_back();
  }
  return true;
}

}  // namespace tri
