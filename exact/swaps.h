// A local search for a shorter list: from a list hitting every triangle
// it drops a cell whenever the list still hits them all, and otherwise
// swaps cells at an unchanged length: a cell of a triangle left whole
// into the list, the cell of the list around it that leaves the least
// whole out. Swaps that leave too many triangles whole are undone back to
// the shortest list. Each triangle carries a weight that grows while it
// stays whole, so the swaps leave the triangles that keep coming back; a
// cell goes back only after one of its neighbours changed, so a swap is
// not undone at once; and the relaxation's fractions break the ties. It
// stops at a target length (the bound) or after its work. A swap costs a
// look at the triangles around two cells, about a hundred steps; the same
// swaps on every machine and run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tri {

// del: a list hitting every triangle (first and list index the triangles
// of each cell), made shorter in place until it has target cells or most
// steps are spent; it stays one that hits them all and never grows. x:
// the relaxation's fractions, one per cell. Adds the steps to work.
void shorten_cover(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                   const std::vector<int32_t>& list, const std::vector<double>& x, int64_t target, uint64_t most,
                   std::vector<uint8_t>& del, uint64_t& work);

}  // namespace tri
