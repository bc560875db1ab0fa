// The fixed pseudo-random order of the sweep: MT19937 seeded with 177013,
// a bounded draw by scale and limit, and a shuffle that places two
// positions per draw up to 65535 elements and one per draw from 65536.
// The answer depends on the permutation cell by cell, so nothing here may
// use a library shuffle or distribution, whose algorithms are not fixed.
// Cost: O(n) draws; the swaps are random accesses, prefetched ahead.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "lattice/cell.h"

namespace tri {

inline constexpr uint32_t kSweepSeed = 177013;

// A value in 0..b, for b below 2^32 - 1.
inline uint32_t uniform_draw(std::mt19937& gen, uint32_t b) {
  uint32_t m = b + 1;
  uint32_t scale = 0xffffffffu / m;
  uint32_t limit = m * scale;
  uint32_t x;
  do x = uint32_t(gen());
  while (x >= limit);
  return x / scale;
}

template <class T>
void shuffle_cells(std::vector<T>& v, std::mt19937& gen);

extern template void shuffle_cells(std::vector<Cell>& v, std::mt19937& gen);
extern template void shuffle_cells(std::vector<uint32_t>& v, std::mt19937& gen);

}  // namespace tri
