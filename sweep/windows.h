// The seeded shuffle of a long list on several threads, with the very
// permutation of shuffle_cells. Step i swaps v[i] with v[t_i], t_i <= i, and
// the targets depend on the generator alone, so a window of steps can be
// drawn before any of them is made. Within a window nearly every step
// touches two places no other step of the window touches (a target falls
// inside the window, or on another step's target, about W^2 / 2i times in
// W steps): those steps commute and run on the threads, in any order; the
// few that share a place run in order on one thread. One thread draws the
// next window while the others swap the current one, so the swaps' random
// accesses, which bound the plain loop, spread over the cores.
//
// Cost: the same draws as shuffle_cells, a lookup per step in a table of
// the window's targets, and 2 x 5 bytes a step of the window (32768 steps);
// the steps before the first window run in the plain loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lattice/cell.h"
#include "sweep/twister.h"

namespace tri {

struct WindowOptions {
  size_t from = size_t{1} << 20;  // the first step taken in windows
  size_t steps = size_t{1} << 15;  // steps a window
};

// shuffle_cells(v, gen) on up to threads threads.
template <class T>
void shuffle_on_threads(std::vector<T>& v, Twister& gen, unsigned threads, WindowOptions o = {});

extern template void shuffle_on_threads(std::vector<Cell>& v, Twister& gen, unsigned threads, WindowOptions o);
extern template void shuffle_on_threads(std::vector<uint32_t>& v, Twister& gen, unsigned threads, WindowOptions o);

}  // namespace tri
