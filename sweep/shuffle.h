// The fixed pseudo-random order of the sweep: MT19937 seeded with 177013,
// a bounded draw by scale and limit, and a shuffle that places two
// positions per draw up to 65535 elements and one per draw from 65536.
// The answer depends on the permutation cell by cell, so nothing here may
// use a library shuffle or distribution, whose algorithms are not fixed.
// Cost: O(n) draws; the swaps are random accesses, prefetched ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "lattice/cell.h"
#include "sweep/twister.h"

namespace tri {

inline constexpr uint32_t kSweepSeed = 177013;

inline uint32_t next_output(std::mt19937& gen) { return uint32_t(gen()); }

// A value in 0..b, for b below 2^32 - 1, from std::mt19937 or the same
// generator made faster (Twister).
template <class G>
inline uint32_t uniform_draw(G& gen, uint32_t b) {
  uint32_t m = b + 1;
  uint32_t scale = 0xffffffffu / m;
  uint32_t limit = m * scale;
  uint32_t x;
  do x = next_output(gen);
  while (x >= limit);
  return x / scale;
}

template <class T, class G>
void shuffle_cells(std::vector<T>& v, G& gen);

// Steps from to to-1 of the one-per-draw shuffle (a list of 65536 elements
// or more): step i swaps v[i] with v[uniform_draw(gen, i)].
template <class T, class G>
void swap_steps(std::vector<T>& v, G& gen, size_t from, size_t to);

extern template void shuffle_cells(std::vector<Cell>& v, std::mt19937& gen);
extern template void shuffle_cells(std::vector<uint32_t>& v, std::mt19937& gen);
extern template void shuffle_cells(std::vector<Cell>& v, Twister& gen);
extern template void shuffle_cells(std::vector<uint32_t>& v, Twister& gen);
extern template void swap_steps(std::vector<Cell>& v, Twister& gen, size_t from, size_t to);
extern template void swap_steps(std::vector<uint32_t>& v, Twister& gen, size_t from, size_t to);

}  // namespace tri
