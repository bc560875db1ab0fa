// The triangle cover: number the triangles' cells, then delete, one at a
// time, the cell that lies in the most live triangles.
//
// build_incidence finds every triangle once, at its anchor (cells in list
// order, the triangle through directions 0 and 1 before the one through 3
// and 4), and gives its cells ids in the order they are met: anchor, then
// its first, then its second neighbour. A cell's triangles are the six
// around it, so its live triangles are one 6-bit word (bit d: the cell with
// its neighbours in directions d and d + 1) and a triangle needs no number
// of its own: killing it clears one bit at each of its three cells.
//
// run_cover ranks the cells by live count (6 down to 1; a cell whose count
// falls to 0 can never be picked again) and, within a count, by smallest
// id, in one ranked set of ids (cover/ranked.h), per class for the class
// rule. Picking and re-ranking are O(log64 N); the whole loop is
// O(T log64 N). Memory: about 15 bytes per numbered cell plus the cell set.
//
// On a bitmap the build reads the list once, for each member's first
// position, and does the rest in the bitmap's order (ids from the least key
// of each cell's calls), so its cost hardly depends on the order of the
// list; on a table, whose slots follow the hash, it runs in list order. The
// loop's ids still follow the input: with the cells in random order its
// lookups around a cell land anywhere, so it fetches them a few picks
// ahead, and the large per-cell arrays sit on huge pages (lattice/pages.h).
//
// Stable for library users: greedy; the incidence is the loop's own.
#pragma once

#include <cstdint>
#include <vector>

#include "lattice/cell.h"
#include "lattice/cellset.h"
#include "lattice/pages.h"
#include "text/counter.h"

namespace tri {

struct Incidence {
  std::vector<Cell> cell_of;        // the cell of each id
  big_vector<uint8_t> cell_tris;    // live triangles (bits 0-5) and class (bits 6-7) per id
  CellSet set;                      // all the listed cells, ranked
  big_vector<int32_t> id_of_slot;   // the id of each member of set, or -1
  uint64_t triangles = 0;           // T
};

Incidence build_incidence(const std::vector<Cell>& cells);

// The removal list in removal order: the single rule (by_class false) or the
// class rule, whose ties between classes go to the greatest class number.
// Reports the triangles killed to progress, if given.
std::vector<Cell> run_cover(Incidence& inc, bool by_class, Progress* progress = nullptr);

// The cover strategy of the reference solver: the class rule.
std::vector<Cell> greedy(const std::vector<Cell>& xy, Progress* progress = nullptr);

}  // namespace tri
