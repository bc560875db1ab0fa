// A lower bound on the deletions of a group from a split of its cells into
// disjoint parts: within each part a list deletes at least the fewest cells
// that hit the part's own triangles (those with all three corners in it),
// so the fewest of the group is at least the sum over the parts. The parts
// are the triangles of a packing, one cell each, and the rest: the cells
// the packing leaves out with the packed triangles near them, counted
// exactly by the caller's search. Along a band the packing leaves a column
// out, and its strip needs the cells the packing is short of.
//
// When a search asks for a list of exactly that sum, every such list
// deletes exactly its fewest in each part, so a part that has them keeps
// its other cells, and a part with more refutes the node: a count per part,
// O(1) per decision, instead of a packing over the whole group. A part of
// more than one triangle is also bounded by a packing of its own
// triangles, O(its triangles) at a node after one of its cells changed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "exact/cell_state.h"

namespace tri {

struct Split {
  std::vector<int32_t> part;          // per cell
  std::vector<int32_t> fewest;        // per part
  std::vector<int32_t> first, cells;  // the cells of part p: cells[first[p] .. first[p + 1])
  std::vector<int32_t> tfirst, tris;  // its own triangles, in the packing's order
  int64_t lower = -1;                 // the sum of fewest; -1 when a rest was not counted
  bool slabs = false;                 // by slab_split
  uint64_t work = 0;                  // steps, the rest's counts included
};

// The fewest of the given cells hitting the given triangles (both in the
// group's numbers, the triangles connected), or -1 when not found within
// limit steps; adds its work to steps.
using CountRest = std::function<int32_t(const std::vector<int32_t>& cells, const std::vector<int32_t>& tris,
                                        uint64_t limit, uint64_t& steps)>;

// The split of cells 0 .. n-1 with triangles tri (those of cell c:
// list[first[c] .. first[c + 1])) by the disjoint triangles packed: the
// rest holds the cells the packing misses and every packed triangle within
// radius triangles of them. order ranks the triangles for the packings of
// the parts. O(n + triangles) plus the counts, which get limit steps in all.
Split split_of(int32_t n, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
               const std::vector<int32_t>& list, const std::vector<int32_t>& order,
               const std::vector<int32_t>& packed, int radius, const CountRest& count, uint64_t limit);

// The split by slabs: the lines of one lattice direction (line[c] numbers
// cell c's, from 0; a triangle lies across two neighbouring lines) cut
// into runs of consecutive lines, each run one line wide (its cells share
// no triangle) or as wide as one of widths, each counted exactly by the
// strip's programme along it, the runs chosen for the largest sum. Along
// a band whose ends each leave a cell or two over, only runs across it
// carry those cells' share from end to end, where a packing or a
// relaxation would have to be exact over the whole band. Refused (lower
// -1) where even the runs' smallest colour classes (cls[c] is cell c's)
// sum to less than target, or past limit steps. O(cells * widths), plus
// the programmes, a small table each for a run across a band.
Split slab_split(const std::vector<int32_t>& line, const std::vector<uint8_t>& cls,
                 const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& order,
                 const std::vector<int>& widths, int64_t target, uint64_t limit);

// What a search within exactly the sum keeps per part: the deletions made
// so far, and the larger parts changed since they were last bounded.
struct SplitCount {
  const Split* split = nullptr;
  std::vector<int32_t> dels;     // per part
  std::vector<uint8_t> changed;  // per part
  std::vector<int32_t> todo;     // the parts changed
  std::vector<int32_t> stamp;    // per cell: the mark of the packing that holds it
  int32_t mark = 0;
};

SplitCount split_count(const Split& split);

// Cell v changes from state from to st, one of them open. On a deletion,
// false when the part then has more than its fewest; when it then has
// exactly its fewest, its open cells are pushed onto full, to be kept.
bool split_change(SplitCount& sc, int32_t v, CellState from, CellState st, const std::vector<CellState>& status,
                  std::vector<int32_t>& full);

// Whether every changed part of more than one triangle can still be hit
// within its fewest: its deletions plus a packing of its surviving
// triangles on their open cells. hit counts each triangle's deleted
// corners. Adds the work to steps.
bool split_holds(SplitCount& sc, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<CellState>& status,
                 const std::vector<uint8_t>& hit, uint64_t& steps);

}  // namespace tri
