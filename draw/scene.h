// What a picture shows of an instance and up to two answers: the distinct
// cells, for each whether each answer removes it and whether it repeats, and
// the counts of the legend. O(n + answer lengths) time; one flag byte per
// distinct cell beyond the cell set.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lattice/cellset.h"

namespace tri {

// Flags of a distinct cell.
enum : uint8_t {
  kGone1 = 1,        // removed by the first answer
  kGone2 = 2,        // removed by the second answer
  kRepeat = 4,       // more than once in the instance
  kTwice = 8,        // more than once in an answer
  kInTriangle = 16,  // a corner of some triangle of the instance
  kLeftHere = 32     // the anchor of a triangle that some answer leaves
};

struct Side {
  size_t listed = 0;   // cell lines of the answer
  size_t removed = 0;  // distinct instance cells it removes
  size_t stray = 0;    // cell lines naming no instance cell
  size_t twice = 0;    // distinct cells listed more than once
  uint64_t left = 0;   // triangles it leaves
  Cell first_stray;
};

struct Scene {
  CellSet set;                 // the distinct cells, ranked
  std::vector<uint8_t> flags;  // by slot
  size_t cells = 0, distinct = 0, repeated = 0, in_triangle = 0;
  uint64_t triangles = 0;
  int answers = 0;  // 0, 1 or 2
  Side side[2];
  size_t both = 0;  // removed by both answers
};

// answers holds 0, 1 or 2 removal lists.
Scene make_scene(const std::vector<Cell>& xy, const std::vector<const std::vector<Cell>*>& answers);

// Calls f(cell, slot) for every member of a ranked set, counting the slots
// word by word as rank_at does instead of looking each one up.
template <class F>
void for_each_slot(const CellSet& s, F&& f) {
  for (size_t i = 0; i < s.words.size(); ++i) {
    size_t slot = size_t(s.base[i]);
    for (uint64_t w = s.words[i]; w; w &= w - 1, ++slot) {
      size_t b = size_t(std::countr_zero(w));
      f(cell_at(s, i * 64 + b), slot);
    }
  }
}

// Calls f(p, d, s0, s1, s2) for every triangle of the instance, once, at its
// anchor p through directions d and d + 1 (d is 0 or 3); s0, s1, s2 are the
// slots of its corners.
template <class F>
void for_each_triangle(const CellSet& set, F&& f) {
  for_each_slot(set, [&](Cell p, size_t slot) {
    unsigned m = around_mask(set, p);
    for (int d : {0, 3}) {
      if (((m >> d) & 3) != 3) continue;
      f(p, d, slot, present_slot(set, p, d), present_slot(set, p, d + 1));
    }
  });
}

// The flag of answer k (0 or 1).
inline uint8_t gone(int k) { return uint8_t(kGone1 << k); }

}  // namespace tri
