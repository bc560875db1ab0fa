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
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace tri {

// A window of a list: its cells, the triangles the cells outside leave it
// to hit (their corners inside, repeated to three), and their lists per
// cell; the stamps and marks are scratch over the whole instance.
struct Window {
  std::vector<int32_t> cells, reached, local, stamp, first, list;
  std::vector<std::array<int32_t, 3>> tri;
  std::vector<int32_t> seen;  // per triangle: the window that took it
  int32_t mark = 0;
};
Window window_for(size_t cells, size_t triangles);

// The cells a window's search may pass through per cell it takes.
constexpr size_t kPassedThrough = 4;
constexpr int64_t kRefused = std::numeric_limits<int64_t>::max();

// The window of up to size cells breadth first from the cells of from
// (through every cell, taking those free allows, every cell when null),
// solved exactly with the cells outside as del has them: its
// list goes into del when it deletes at most spare more than del does
// there. The change in del's count, or kRefused (the window too wide for
// cap steps, or its fewest too many). Adds the steps to used, and stops
// the programme once used reaches most.
// The window and what it must hit, as repair_window builds it, unsolved.
void window_of(Window& w, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
               const std::vector<int32_t>& list, const std::vector<uint8_t>& del, const std::vector<int32_t>& from,
               size_t size, const std::vector<uint8_t>* free = nullptr);
// The same on the cells already in w.cells, however chosen; with narrow,
// along the narrowest of several orders (exact/strip.h's strip_ranked) at
// a few times the cost of a state, where a window crosses bands.
int64_t solve_window(Window& w, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                     const std::vector<int32_t>& list, std::vector<uint8_t>& del, int64_t spare, uint64_t cap,
                     uint64_t most, uint64_t& used, bool narrow = false);
int64_t repair_window(Window& w, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                      const std::vector<int32_t>& list, std::vector<uint8_t>& del, const std::vector<int32_t>& from,
                      size_t size, int64_t spare, uint64_t cap, uint64_t most, uint64_t& used,
                      const std::vector<uint8_t>* free = nullptr);

// A list hitting every triangle (first and list index the triangles of
// each cell), from fractions x; the windows stop once it has target cells
// or a round takes none, or past most steps. Adds the steps to work.
std::vector<uint8_t> round_cover(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                                 const std::vector<int32_t>& list, const std::vector<double>& x, int64_t target,
                                 uint64_t most, uint64_t& work);

}  // namespace tri
