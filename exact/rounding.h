// A short list from the relaxation's fractions: the cells at a half or
// more deleted, each triangle still whole broken at its largest fraction,
// the deletions no triangle needs alone dropped from the smallest
// fraction up; then windows of a hundred or so cells breadth first around
// each cell in turn, each solved exactly by the strip's programme
// (exact/strip.h) with the cells outside as they are, and taken when it
// deletes no more. Along bands the list reaches the bound, or comes within
// a cell or two of it. O(cells + triangles) for the rounding, and per
// round of windows a few hundred table updates per cell.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tri {

// A list hitting every triangle (first and list index the triangles of
// each cell), from fractions x; the windows stop once it has target cells
// or a round takes none, or past most steps. Adds the steps to work.
std::vector<uint8_t> round_cover(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                                 const std::vector<int32_t>& list, const std::vector<double>& x, int64_t target,
                                 uint64_t most, uint64_t& work);

}  // namespace tri
