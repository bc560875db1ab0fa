// The block strategy: split the graph of neighbouring cells at its bridges
// and delete from every block its smallest colour class.
//
// The search works in the order of the cell set's bits, not of the input:
// every per-cell array is indexed by a cell's rank in the set (neighbours
// are near) or by its entry in the search (the walks read it in order), so
// the input order costs nothing beyond the first pass over it.
//
// search is the low-link search over the whole graph with an explicit stack
// of one small entry per open cell. It starts from the input positions in
// order and, within a cell, steps in direction order, so it enters the
// cells as the plain recursive search over neighbour lists does. A cell's
// position is its last copy's; an earlier copy of a repeated cell is a root
// of its own that no neighbour links back to, so each of its children tops
// a block. Visited cells are bits of a second bitmap (in a strided set
// each beside its member bit, so that one load reads a row of neighbours
// both ways); when a cell is entered, its visited neighbours other than its parent are exactly its
// ancestors that it reaches by a non-tree edge, and a neighbour found
// visited later lies below it and ends such an edge there. Counting the
// edges that start in a subtree less those that end in it gives the edges
// from it to above, and its tree edge is a bridge when there are none: the
// low-value test without looking up any neighbour's entry.
// walks stands for all the walks at once: a walk starts at a cell unless a
// cell above it in its block has a lower position, gathers the cells below
// it in its block and removes its own smallest class (the lower class on a
// tie); a cell is removed when a walk that gathers it picked its class. One
// pass in entry order decides that for every cell, a removal bitmap keeps
// each cell once, and one counting sort by x puts the answer in order.
// Each entry's position is looked up, and the removal bitmap filled, in
// parts on the threads; only the pass in entry order is serial. In a
// scattered list the last positions are found group by group of places,
// and once most cells are entered the positions left to start from are
// marked in a pass over the set, so that no step waits on a random load.
//
// Cost: O(n) time; per distinct cell 9 bytes of entry record (one more for
// a set of 2^32 bits or more) and 4 bytes of positions by rank (4 more in
// entry order for the walks), 24 bytes per open cell of the stack, four
// bitmaps of the cell set's size, two bits per listed cell, and for a
// scattered list 6 bytes per listed cell before the search. With threads, a helper fetches the
// record's and the stack's fresh pages ahead of the search.
//
// Stable for library users: colors; the search's record is its own.
// Given a Placed, the search starts from the shared set and groups.
#pragma once

#include <cstdint>
#include <vector>

#include "lattice/buckets.h"
#include "lattice/cell.h"
#include "lattice/cellset.h"
#include "lattice/pages.h"
#include "text/counter.h"

namespace tri {

inline constexpr uint8_t kNoBlockClass = 3;

// The search's record, one entry per distinct cell, in the order entered.
struct BlockSearch {
  CellSet set;                // the cells, ranked
  raw_vector<int32_t> pos;   // per rank: the cell's input position (of its last copy)
  raw_vector<uint32_t> bit;  // the cell's bit in set (bits 0-31)
  raw_vector<uint8_t> bit_high;  // bits 32-39 of it; empty while the set has fewer than 2^32 bits
  raw_vector<int32_t> par;   // its parent's entry, or -1 when it tops a block
  raw_vector<uint8_t> cls;   // its class (bits 0-1); the class its walk removes (bits 2-3, kNoBlockClass: none); one spare at the end
};

// threads above 1 lets a helper fetch the record's fresh pages ahead.
inline size_t bit_of(const BlockSearch& s, size_t e) {
  return s.bit_high.empty() ? size_t(s.bit[e]) : size_t(s.bit[e]) | size_t(s.bit_high[e]) << 32;
}

// progress, if given, counts the cells entered, of twice the distinct
// cells; block_walks counts the second half.
BlockSearch block_search(const std::vector<Cell>& xy, unsigned threads = 1, Progress* progress = nullptr);

// block_search on the cells placed by place_cells(xy).
BlockSearch block_search(const std::vector<Cell>& xy, Placed placed, unsigned threads, Progress* progress = nullptr);

// The removal list from a finished search, ascending, each cell once. Uses
// up cls. threads above 1 runs the passes that are not the walks in parts.
std::vector<Cell> block_walks(BlockSearch& s, Progress* progress = nullptr, unsigned threads = 1);

// The removal list of the block strategy, ascending, each cell once.
std::vector<Cell> colors(const std::vector<Cell>& xy, unsigned threads = 1, Progress* progress = nullptr);
std::vector<Cell> colors(const std::vector<Cell>& xy, Placed placed, unsigned threads, Progress* progress = nullptr);

}  // namespace tri
