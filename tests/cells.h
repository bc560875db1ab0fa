// Cells for the unit tests: parsed from instance text, or random: n cells in a w x h patch, some of them
// repeated, the patch now and then moved to a corner of the 32-bit range
// where steps leave the range, and the list in random order.
#pragma once

#include <climits>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "lattice/cell.h"
#include "lattice/io.h"

namespace tri {

struct Patch {
  int w = 6, h = 6;
  size_t repeats = 3;    // at most this many extra copies of cells
  int corner_odds = 5;   // one time in this many, at the edge of the range
};

inline std::vector<Cell> random_cells(std::mt19937& rng, size_t n, Patch p = {}) {
  std::vector<Cell> v(n);
  bool corner = p.corner_odds > 0 && rng() % unsigned(p.corner_odds) == 0;
  for (Cell& c : v) {
    c = {int(rng() % unsigned(p.w)), int(rng() % unsigned(p.h))};
    if (corner) c = {c.x + (INT_MAX - p.w + 1), c.y + INT_MIN};
  }
  for (size_t k = rng() % (p.repeats + 1); k > 0 && n > 0; --k) v.push_back(v[rng() % n]);
  std::shuffle(v.begin(), v.end(), rng);
  return v;
}

// Cells in two to four far-apart patches, at times one against the edges of
// the 32-bit range and two in the same columns, each patch drawn as
// random_cells draws one and the list shuffled: the set keeps a bitmap per
// patch.
inline std::vector<Cell> far_cells(std::mt19937& rng, size_t n, Patch p = {}) {
  const int64_t at[4][2] = {{0, 0}, {1 << 30, -(1 << 30)}, {0, 3 << 28}, {INT_MAX - p.w + 1, INT_MIN}};
  size_t k = 2 + rng() % 3, skip = rng() % (5 - k);
  p.corner_odds = 0;
  std::vector<Cell> v;
  for (size_t i = skip; i < skip + k; ++i)
    for (Cell c : random_cells(rng, n / k + 1, p)) v.push_back({int32_t(c.x + at[i][0]), int32_t(c.y + at[i][1])});
  std::shuffle(v.begin(), v.end(), rng);
  return v;
}

// The cells the solvers read from an instance text.
inline std::vector<Cell> parse_cells(const std::string& text) {
  Scanner s = scan_memory(text.data(), text.size());
  return read_text(s, size_t{1} << 30).cells;
}

}  // namespace tri
