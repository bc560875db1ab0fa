// What a picture shows of an instance and up to two answers: the distinct
// cells, for each whether each answer removes it and whether it repeats, and
// the counts of the legend. O(n + answer lengths) time; one flag byte per
// distinct cell beyond the cell set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lattice/cellset.h"
#include "lattice/walk.h"

namespace tri {

// Flags of a distinct cell.
enum : uint8_t {
  kGone1 = 1,        // removed by the first answer
  kGone2 = 2,        // removed by the second answer
  kRepeat = 4,       // more than once in the instance
  kTwice = 8,        // more than once in an answer
  kInTriangle = 16,  // a corner of some triangle of the instance
  kLeft1 = 32,       // the anchor of a triangle that the first answer leaves
  kLeft2 = 64        // the anchor of a triangle that the second answer leaves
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

// The flag of answer k (0 or 1).
inline uint8_t gone(int k) { return uint8_t(kGone1 << k); }
// The flag of an anchor of a triangle that answer k leaves.
inline uint8_t left_by(int k) { return uint8_t(kLeft1 << k); }

}  // namespace tri
