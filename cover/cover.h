// The triangle cover: delete, one at a time, the cell that lies in the most
// live triangles, ties to the cell numbered first.
//
// The numbering follows the list: triangles are found at their anchors (cells
// in list order, the triangle through directions 0 and 1 before the one
// through 3 and 4) and their cells numbered as they are met: anchor, then its
// first, then its second neighbour. A cell's number is therefore the order of
// its least key, 6 * (its anchor's first position) + 3 * shape + corner, and
// the key is all that is kept of it: the only place the list order decides
// anything is a tie.
//
// Everything else is laid out by the cell set's slots, which follow the
// lattice: per slot the live triangles (6 bits, bit d the cell with its
// neighbours in directions d and d + 1), the live count with the class, and
// the key. A triangle needs no number: killing it clears one bit at each of
// its three cells.
//
// run_cover never ranks. Counts only fall, so the loop takes the counts
// from 6 down to 1 in phases (with the class rule, per count the classes 2,
// 1, 0): a phase deletes, in key order, every cell that still has its
// phase's count when its turn comes. Two cells of one class share no
// triangle, so under the class rule that is every cell the phase finds;
// under the single rule a cell is deleted when no cell before it in key
// order that shares a live triangle with it is deleted first, which an
// explicit stack settles in lattice order, each cell once. The picks of a
// phase are marked in a bitmap over keys and read back in key order. A
// class rule's phase picks the same cells in any order, so with threads its
// parts run at once; a cell that two parts may lower (a row from a part's
// end) is lowered atomically.
//
// Cost: the build reads the list once for each member's first position (a
// scattered list twice more, to group its positions by place first) and
// then runs in slot order; run_cover is a pass over the slots' counts per
// phase plus O(1) per dying triangle and per pick, and a scan of the key
// bitmap per phase that deleted a cell. Memory: 6 bytes per member (4 more
// while building, and in parts 4 per member of a phase) and 6 bits per
// listed cell, beside the cell set (a scattered list: 6 bytes per listed
// cell while grouped, given back before the slot arrays are filled); the
// list itself is read again to write the answer.
// Stable for library users: greedy; the incidence is the loop's own.
#pragma once

#include <cstdint>
#include <vector>

#include "lattice/buckets.h"
#include "lattice/cell.h"
#include "lattice/cellset.h"
#include "lattice/pages.h"
#include "text/counter.h"

namespace tri {

struct Incidence {
  CellSet set;                   // all the listed cells, ranked
  raw_vector<uint8_t> live;      // per slot: the live triangles (bits 0-5)
  raw_vector<uint8_t> tag;       // per slot: live count * 4 + class
  raw_vector<uint32_t> key;      // per slot: its least key (bits 0-31)
  raw_vector<uint8_t> key_high;  // per slot: bits 32-39 of it; empty when keys fit 32 bits
  uint64_t triangles = 0;        // T
  uint64_t keys = 0;             // 6 * the length of the list
};

// threads above 1 lets a helper fetch the fresh pages ahead.
Incidence build_incidence(const std::vector<Cell>& cells, unsigned threads = 1);

// build_incidence on the cells placed by place_cells(cells).
Incidence build_incidence(const std::vector<Cell>& cells, Placed placed, unsigned threads);

// The numbered cells in the order of their numbers.
std::vector<Cell> numbered(const Incidence& inc);

// The removal list in removal order: the single rule (by_class false) or the
// class rule, whose ties between classes go to the greatest class number.
// cells is the list inc was built from. Reports the triangles killed to
// progress, if given. threads above 1 runs the class rule's phases in
// parts.
std::vector<Cell> run_cover(Incidence& inc, const std::vector<Cell>& cells, bool by_class,
                            Progress* progress = nullptr, unsigned threads = 1);

// The cover strategy of the reference solver: the class rule.
std::vector<Cell> greedy(const std::vector<Cell>& xy, unsigned threads = 1, Progress* progress = nullptr);
std::vector<Cell> greedy(const std::vector<Cell>& xy, Placed placed, unsigned threads, Progress* progress = nullptr);

}  // namespace tri
