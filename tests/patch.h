// Small patches of the lattice for the exact search's unit tests: the
// cells of a w by h parallelogram kept at random, their triangles and the
// triangles of each cell. O(w * h log(w * h)).
#pragma once

#include <array>
#include <map>
#include <random>
#include <vector>

#include "lattice/cell.h"
#include "lattice/walk.h"

namespace tri {

struct TriPatch {
  std::vector<Cell> xy;
  std::vector<std::array<int32_t, 3>> tri;
  std::vector<int32_t> first, list;  // the triangles of cell c: list[first[c] .. first[c + 1])
  int32_t cells = 0;
};

// The cells kept with probability keep, numbered column by column, and
// their triangles: (x, y), (x + 1, y), (x, y + 1) and (x + 1, y),
// (x, y + 1), (x + 1, y + 1).
inline TriPatch tri_patch(std::mt19937& rng, int w, int h, double keep) {
  std::map<std::pair<int, int>, int32_t> id;
  TriPatch p;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if (std::uniform_real_distribution<double>(0, 1)(rng) < keep) id[{x, y}] = p.cells++, p.xy.push_back({x, y});
  auto at = [&](int x, int y) {
    auto it = id.find({x, y});
    return it == id.end() ? -1 : it->second;
  };
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      int32_t a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
      if (a >= 0 && b >= 0 && c >= 0) p.tri.push_back({a, b, c});
      if (b >= 0 && c >= 0 && d >= 0) p.tri.push_back({b, c, d});
    }
  Lists<> of = triangles_of_cells(size_t(p.cells), p.tri);
  p.first = std::move(of.first);
  p.list = std::move(of.items);
  return p;
}

}  // namespace tri
