// The split of a group into packed triangles and counted rests, or into
// slabs of lines, and the counts per part a search keeps within exactly
// their sum.
#include "exact/partition.h"

#include <algorithm>
#include <numeric>

#include "exact/strip.h"
#include "exact/tuning.h"
#include "lattice/walk.h"

namespace tri {

namespace {

int32_t find_root(std::vector<int32_t>& up, int32_t a) {
  while (up[size_t(a)] != a) a = up[size_t(a)] = up[size_t(up[size_t(a)])];
  return a;
}

// Each part's cells, and its own triangles (all three corners in it) in
// the packing's order (order holds every triangle once). O(cells +
// triangles).
void index_parts(Split& sp, size_t parts, const std::vector<std::array<int32_t, 3>>& tri,
                 const std::vector<int32_t>& order) {
  size_t N = sp.part.size();
  Lists<> members = make_lists(parts, [&](auto&& put) {
    for (size_t c = 0; c < N; ++c) put(size_t(sp.part[c]), int32_t(c));
  });
  sp.first = std::move(members.first);
  sp.cells = std::move(members.items);
  auto own = [&](size_t t) {
    int32_t p = sp.part[size_t(tri[t][0])];
    return p == sp.part[size_t(tri[t][1])] && p == sp.part[size_t(tri[t][2])] ? p : -1;
  };
  Lists<> owned = make_lists(parts, [&](auto&& put) {
    for (int32_t t : order)
      if (int32_t p = own(size_t(t)); p >= 0) put(size_t(p), t);
  });
  sp.tfirst = std::move(owned.first);
  sp.tris = std::move(owned.items);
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
  index_parts(sp, size_t(parts), tri, order);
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

namespace {

// Some cells of a group and some of their triangles, numbered from 0 for
// a programme of their own; local holds -1 for every cell of the group
// and is left so. O(the cells and triangles).
struct Piece {
  std::vector<std::array<int32_t, 3>> tri;
  Lists<> of;
};

void piece_of(const std::vector<int32_t>& cells, const std::vector<int32_t>& tris,
              const std::vector<std::array<int32_t, 3>>& tri, std::vector<int32_t>& local, Piece& p) {
  for (size_t i = 0; i < cells.size(); ++i) local[size_t(cells[i])] = int32_t(i);
  p.tri.clear();
  for (int32_t t : tris) p.tri.push_back({local[size_t(tri[size_t(t)][0])], local[size_t(tri[size_t(t)][1])], local[size_t(tri[size_t(t)][2])]});
  for (int32_t c : cells) local[size_t(c)] = -1;
  p.of = triangles_of_cells(cells.size(), p.tri);
}

// The fewest of a piece by the strip's programme, -1 when refused within
// most steps; adds its work to work.
int32_t strip_count(const Piece& p, uint64_t most, uint64_t& work) {
  if (p.tri.empty()) return 0;
  StripResult r = strip_fewest(p.tri, p.of.first, p.of.items, most);
  work += r.work;
  return r.done ? r.fewest : -1;
}

}  // namespace

Split slab_split(const std::vector<int32_t>& line, const std::vector<uint8_t>& cls,
                 const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& order,
                 const std::vector<int>& widths, int64_t target, uint64_t limit) {
  Split sp;
  size_t N = line.size();
  size_t L = N == 0 ? 0 : size_t(*std::max_element(line.begin(), line.end())) + 1;
  // A run's smallest colour class hits its triangles: the largest sum of
  // those bounds the split's from above, at a pass over the cells.
  std::vector<std::array<int64_t, 3>> per(L + 1, {0, 0, 0});  // the classes of the lines before each
  for (size_t c = 0; c < N; ++c) ++per[size_t(line[c]) + 1][cls[c]];
  for (size_t l = 0; l < L; ++l)
    for (int k = 0; k < 3; ++k) per[l + 1][size_t(k)] += per[l][size_t(k)];
  std::vector<int64_t> most(L + 1, 0);  // over the lines before each
  for (size_t b = 1; b <= L; ++b) {
    most[b] = most[b - 1];
    for (int w : widths)
      if (size_t(w) <= b) {
        const auto &x = per[b], &y = per[b - size_t(w)];
        most[b] = std::max(most[b], most[b - size_t(w)] + std::min({x[0] - y[0], x[1] - y[1], x[2] - y[2]}));
      }
  }
  sp.work = N + L;
  if (most[L] < target) return sp;
  auto low = [&](size_t t) { return std::min({line[size_t(tri[t][0])], line[size_t(tri[t][1])], line[size_t(tri[t][2])]}); };
  Lists<> on_line = make_lists(L, [&](auto&& put) {
    for (size_t c = 0; c < N; ++c) put(size_t(line[c]), int32_t(c));
  });
  Lists<> from_line = make_lists(L, [&](auto&& put) {
    for (size_t t = 0; t < tri.size(); ++t) put(size_t(low(t)), int32_t(t));
  });
  sp.work += 2 * (N + tri.size());
  auto left = [&] { return limit > sp.work ? limit - sp.work : 0; };
  // The run of lines a .. a + w - 1: its cells, and its own triangles,
  // those starting on one of its lines but the last.
  std::vector<int32_t> local(N, -1), cells, tris;
  Piece piece;
  auto take = [&](size_t a, size_t w) {
    cells.clear();
    tris.clear();
    for (size_t l = a; l < a + w; ++l) {
      cells.insert(cells.end(), on_line.items.begin() + on_line.first[l], on_line.items.begin() + on_line.first[l + 1]);
      if (l + 1 < a + w)
        tris.insert(tris.end(), from_line.items.begin() + from_line.first[l], from_line.items.begin() + from_line.first[l + 1]);
    }
    piece_of(cells, tris, tri, local, piece);
    sp.work += cells.size() + 3 * tris.size();
  };
  // The largest sum over the runs ending at each line, and the run that
  // gives it; a one-line run counts nothing.
  std::vector<int64_t> best(L + 1, 0);
  std::vector<std::pair<size_t, int32_t>> run(L + 1, {1, 0});  // its width and fewest
  for (size_t b = 1; b <= L; ++b) {
    best[b] = best[b - 1];
    for (int w : widths) {
      if (size_t(w) > b) continue;
      take(b - size_t(w), size_t(w));
      int32_t f = strip_count(piece, left(), sp.work);
      if (sp.work > limit) return sp;
      if (f >= 0 && best[b - size_t(w)] + f > best[b]) best[b] = best[b - size_t(w)] + f, run[b] = {size_t(w), f};
    }
  }
  // The parts, from the last line down. Where a run's own packing with
  // rests around the cells it leaves out sums to the run's fewest, its
  // parts are those: a search within the sum then has one deletion to
  // place per packed triangle, not a count over the whole run.
  std::vector<int32_t> rank(tri.size());
  for (size_t i = 0; i < order.size(); ++i) rank[size_t(order[i])] = int32_t(i);
  std::vector<int32_t> lorder, packed, used, inner;
  Piece rest;
  sp.part.assign(N, -1);
  for (size_t b = L; b > 0; b -= run[b].first) {
    auto [w, f] = run[b];
    int32_t base = int32_t(sp.fewest.size());
    take(b - w, w);
    Split fine;
    if (f > 1) {
      lorder.resize(tris.size());
      std::iota(lorder.begin(), lorder.end(), 0);
      std::sort(lorder.begin(), lorder.end(), [&](int32_t x, int32_t y) { return rank[size_t(tris[size_t(x)])] < rank[size_t(tris[size_t(y)])]; });
      used.assign(cells.size(), 0);
      packed.clear();
      for (int32_t t : lorder) {
        const auto& u = piece.tri[size_t(t)];
        if (used[size_t(u[0])] || used[size_t(u[1])] || used[size_t(u[2])]) continue;
        used[size_t(u[0])] = used[size_t(u[1])] = used[size_t(u[2])] = 1;
        packed.push_back(t);
      }
      inner.assign(cells.size(), -1);
      CountRest count = [&](const std::vector<int32_t>& c, const std::vector<int32_t>& t, uint64_t lim, uint64_t& steps) {
        piece_of(c, t, piece.tri, inner, rest);
        return strip_count(rest, lim, steps);
      };
      for (int radius : kTuning.rest_radii) {
        fine = split_of(int32_t(cells.size()), piece.tri, piece.of.first, piece.of.items, lorder, packed, radius, count, left());
        sp.work += fine.work;
        if (fine.lower == f) break;
      }
    }
    if (fine.lower == f && f > 1) {
      for (size_t i = 0; i < cells.size(); ++i) sp.part[size_t(cells[i])] = base + fine.part[i];
      sp.fewest.insert(sp.fewest.end(), fine.fewest.begin(), fine.fewest.end());
    } else {
      for (int32_t c : cells) sp.part[size_t(c)] = base;
      sp.fewest.push_back(f);
    }
    if (sp.work > limit) return sp;
  }
  index_parts(sp, sp.fewest.size(), tri, order);
  sp.work += N + tri.size();
  sp.lower = best[L];
  sp.slabs = true;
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
