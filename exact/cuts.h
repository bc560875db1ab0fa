// Cuts that tighten the relaxation: half the sum of the rows of an odd
// cycle of triangles, each consecutive two sharing a cell, rounded up.
// Every list satisfies such a cut, but a relaxation whose cells around an
// odd cycle hold halves does not, and those are the fractions it settles
// on in a tree of clusters. Found from the fractions by shortest odd
// closed walks in a graph of the cells, each limited to the walks that
// cut the fractions off. O(cells' neighbourhoods per fractional cell).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tri {

// sum of coef[i] * x[cells[i]] >= rhs.
struct Cut {
  std::vector<int32_t> cells;
  std::vector<int32_t> coef;
  int32_t rhs = 0;
};

// Cuts the fractions x violate, at most most of them, strongest first;
// first[c] .. first[c + 1] index list, the triangles of cell c.
std::vector<Cut> odd_cycle_cuts(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                                const std::vector<int32_t>& list, const std::vector<double>& x, size_t most);

}  // namespace tri
