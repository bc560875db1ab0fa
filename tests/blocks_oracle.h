// The block strategy as it was built first, in the order of the input:
// kept for the tests as the oracle of the faster search, on instances too
// large for the recursive literal form.
//
// dfs is the low-link search over the whole graph, in index order, with an
// explicit stack: it enters the cells in the order of the plain recursive
// search and gives the same entry times (tin), low values (up) and search
// forest (parent links; a cell's children, in the order they were entered,
// are the cells whose parent it is, by ascending tin). It also counts the
// colour classes that the walk from each cell would gather.
// dfs2 stands for all the walks at once: a walk from s gathers s and the
// cells below it in its block and removes its own smallest class; a cell is
// removed when some walk that starts at or above it in its block picked its
// class. One pass in entry order decides that for every cell, so cells that
// later walks gather again are not visited again.
//
// Cost: O(n) time and about 40 bytes per cell beyond the input; no
// recursion.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lattice/cell.h"
#include "lattice/cellset.h"

namespace tri::oracle {

struct Blocks {
  const std::vector<Cell>* xy = nullptr;
  CellSet set;                       // the cells, ranked
  std::vector<int32_t> last;         // index map: the last position of each cell
  std::vector<int32_t> tin, up, par;  // entry time, low value, parent (-1 for a root)
  std::vector<std::array<int32_t, 3>> cnt;  // classes gathered by the walk from a cell
  std::vector<uint8_t> state;        // next direction (bits 0-2), walk's class (3-4), top (5)
  std::vector<uint8_t> present;      // the directions in which a cell has a neighbour
  int32_t t = 0;                     // search timer
};

// The index of the neighbour of cell i in direction d, or -1.
inline int32_t neighbour(const Blocks& b, int32_t i, int d) {
  int32_t s = around_slot(b.set, (*b.xy)[size_t(i)], d);
  return s < 0 ? -1 : b.last[size_t(s)];
}

Blocks number_cells(const std::vector<Cell>& xy);
void dfs(Blocks& b);
std::vector<Cell> dfs2(Blocks& b);

// The removal list of the block strategy, ascending, each cell once.
std::vector<Cell> colors(const std::vector<Cell>& xy);

}  // namespace tri::oracle
