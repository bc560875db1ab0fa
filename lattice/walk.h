// The walks over a cell set that every strategy and tool needs, without
// knowing how the set lays out its members: every member (with its slot
// once the set is ranked), every triangle once at its anchor, and lists of
// lists in two flat arrays. Each walk is one pass over the set's words,
// O(words + members); a triangle costs one around_mask and, with slots,
// two rank lookups.
//
// Stable for library users: the names and callback shapes below, but for
// for_each_member_bit, whose bits are the layout's.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lattice/cellset.h"
#include "lattice/triangle.h"
#include "text/cpu.h"

namespace tri {

// The distinct cells of the set.
inline size_t member_count(const CellSet& s) {
  size_t n = 0;
  for (uint64_t w : s.words) n += size_t(popcount64(w));
  return n;
}

// Calls f(bit, slot) for every member of a ranked set, in the order of
// for_each_cell: its bit (for around_mask_at, step_bit, cell_at) and its
// slot. The slots count up word by word, as rank_at counts them, with no
// lookup per member.
template <class F>
void for_each_member_bit(const CellSet& s, F&& f) {
  for (size_t i = 0; i < s.words.size(); ++i) {
    size_t slot = size_t(s.base[i]);
    for (uint64_t w = s.words[i]; w; w &= w - 1, ++slot) f(i * 64 + size_t(std::countr_zero(w)), slot);
  }
}

// Calls f(cell, slot) for every member of a ranked set, in the same order.
template <class F>
void for_each_member(const CellSet& s, F&& f) {
  for_each_member_bit(s, [&](size_t b, size_t slot) { f(cell_at(s, b), slot); });
}

// The three cells of the triangle anchored at p through directions d and
// d + 1 (d is 0 or 3): the anchor, then its two neighbours.
inline std::array<Cell, 3> corners(Cell p, int d) {
  std::array<Cell, 3> t{p, p, p};
  around(p, d, t[1]);
  around(p, d + 1, t[2]);
  return t;
}

// Calls f(d) for each triangle anchored at the member p: d is 0 for the
// one through directions 0 and 1, then 3 for the one through 3 and 4.
template <class F>
void for_each_anchored(const CellSet& s, Cell p, F&& f) {
  unsigned m = anchored(around_mask(s, p));
  if (m & 1) f(0);
  if (m & 2) f(3);
}

// Calls f(p, d) for every triangle of the set, once, at its anchor p
// through directions d and d + 1, in the order of for_each_cell.
template <class F>
void for_each_triangle(const CellSet& s, F&& f) {
  for_each_cell(s, [&](Cell p) { for_each_anchored(s, p, [&](int d) { f(p, d); }); });
}

// for_each_triangle on a ranked set, with the slots of the corners:
// f(p, d, s0, s1, s2), s0 the anchor's.
template <class F>
void for_each_triangle_slots(const CellSet& s, F&& f) {
  for_each_member(s, [&](Cell p, size_t slot) {
    for_each_anchored(s, p, [&](int d) { f(p, d, slot, present_slot(s, p, d), present_slot(s, p, d + 1)); });
  });
}

// Whether the set holds a triangle.
inline bool has_triangle(const CellSet& s) {
  bool found = false;
  for_each_cell(s, [&](Cell p) { found = found || anchored(around_mask(s, p)); });
  return found;
}

// The triangles of the set.
inline uint64_t count_triangles(const CellSet& s) {
  uint64_t t = 0;
  for_each_triangle(s, [&](Cell, int) { ++t; });
  return t;
}

// Lists 0..L-1 of items in two flat arrays: list k is
// items[first[k] .. first[k + 1]).
template <class T = int32_t>
struct Lists {
  std::vector<int32_t> first;  // L + 1 entries
  std::vector<T> items;
};

// The lists of the pairs (list, item) that each(put) gives by calling
// put(list, item); each is called twice, to count and then to place, and
// must give the same pairs both times. A list keeps its items in the order
// given. O(L + pairs).
template <class T = int32_t, class Each>
Lists<T> make_lists(size_t lists, Each&& each) {
  Lists<T> l;
  l.first.assign(lists + 1, 0);
  each([&](size_t k, const T&) { ++l.first[k + 1]; });
  for (size_t k = 0; k < lists; ++k) l.first[k + 1] += l.first[k];
  l.items.resize(size_t(l.first[lists]));
  std::vector<int32_t> fill(l.first.begin(), l.first.end() - 1);
  each([&](size_t k, const T& item) { l.items[size_t(fill[k]++)] = item; });
  return l;
}

// The triangles of each of cells cells: list c holds the numbers of the
// triangles with c as a corner, ascending.
inline Lists<> triangles_of_cells(size_t cells, const std::vector<std::array<int32_t, 3>>& tris) {
  return make_lists(cells, [&](auto&& put) {
    for (size_t t = 0; t < tris.size(); ++t)
      for (int32_t c : tris[t]) put(size_t(c), int32_t(t));
  });
}

}  // namespace tri
