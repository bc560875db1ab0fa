// Cells of the triangular lattice, the six directions, the hash and the
// colour classes. Everything here is a pure computation on values, O(1).
//
// Coordinates are plain 32-bit integers and nothing wraps: a step that would
// leave the 32-bit range leads to no cell, so a cell on the edge of the range
// has fewer than six neighbours and no triangle crosses the edge. This keeps
// the promise the colour strategies rest on: two neighbours never share a
// class.
//
// Stable for library users: everything here.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace tri {

struct Cell {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
  friend auto operator<=>(const Cell&, const Cell&) = default;  // x, then y
};

struct Offset {
  int32_t dx, dy;
};

// The six directions in their fixed order; direction (d + 1) % 6 follows d,
// and a cell with its neighbours in two consecutive directions is a triangle.
inline constexpr Offset shifts[6] = {{-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};

// The neighbour of p in direction d (0..5) in q; false when the step would
// leave the 32-bit range.
inline bool around(Cell p, int d, Cell& q) {
  int64_t x = int64_t{p.x} + shifts[d].dx;
  int64_t y = int64_t{p.y} + shifts[d].dy;
  if (x != int32_t(x) || y != int32_t(y)) return false;
  q = {int32_t(x), int32_t(y)};
  return true;
}

// (x * 177013) xor y on 32-bit words; the product wraps by design.
template <class A, class B>
struct phash {
  uint32_t operator()(const std::pair<A, B>& p) const {
    return (uint32_t(p.first) * 177013u) ^ uint32_t(p.second);
  }
  uint32_t operator()(const Cell& c) const { return (uint32_t(c.x) * 177013u) ^ uint32_t(c.y); }
};

// The colour class: the true residue of y - x modulo 3, in 0..2. A step in
// an even direction raises it by one, a step in an odd direction lowers it.
inline int color_class(Cell p) {
  int64_t r = (int64_t{p.y} - p.x) % 3;
  return int(r < 0 ? r + 3 : r);
}

}  // namespace tri
