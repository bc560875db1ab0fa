#include "sweep/class.h"

#include <array>

#include "lattice/cellset.h"
#include "lattice/triangle.h"
#include "text/cpu.h"

namespace tri {

namespace {

// Calls f(i) for every position i of xy whose cell is of class c (any
// class when c is 3) and a member of the set, in order. In a list in random order each lookup
// misses the caches: the words of a chunk of such cells are fetched before
// the chunk is looked at.
template <class F>
void each_member_of_class(const CellSet& set, const std::vector<Cell>& xy, int c, F&& f, Progress* progress,
                          uint64_t done) {
  constexpr size_t chunk = 16;
  size_t pos[chunk], bit[chunk];
  bool strided_set = strided(set);
  size_t m = 0;
  auto flush = [&] {
    for (size_t k = 0; k < m; ++k)
      if (strided_set ? test_bit(set, bit[k]) : contains(set, xy[pos[k]])) f(pos[k]);
    m = 0;
  };
  for (size_t i = 0; i < xy.size(); ++i) {
    if (i % kProgressStep == 0) progress_at(progress, done + i);
    if (c != 3 && color_class(xy[i]) != c) continue;
    pos[m] = i;
    if (strided_set) {
      bit[m] = bit_index(set, xy[i]);
      __builtin_prefetch(&set.words[bit[m] >> 6]);
    }
    if (++m == chunk) flush();
  }
  flush();
}

}  // namespace

std::vector<Cell> class_list(std::vector<Cell> xy, Progress* progress) {
  // The set reduced to its triangle cells: one bit per lookup, found for
  // all members at once in the set's own order.
  progress_total(progress, 2 * uint64_t(xy.size()));
  CellSet set = make_set(xy);
  size_t distinct = 0;
  for (uint64_t w : set.words) distinct += size_t(popcount64(w));
  keep_triangle_cells(set);
  std::array<int32_t, 3> count{0, 0, 0};
  if (distinct == xy.size()) {
    // Every cell once: the counts come from the set in its own order.
    for_each_cell(set, [&](Cell p) { ++count[size_t(color_class(p))]; });
  } else {
    each_member_of_class(set, xy, 3, [&](size_t i) { ++count[size_t(color_class(xy[i]))]; }, progress, 0);
  }
  // Fewest cells first, the lower class on a tie.
  int chosen = 0;
  for (int c = 1; c < 3; ++c)
    if (count[size_t(c)] < count[size_t(chosen)]) chosen = c;
  // The chosen cells over the front of xy: the k-th comes from position k
  // or later, so nothing unread is overwritten.
  size_t out = 0;
  each_member_of_class(set, xy, chosen, [&](size_t i) { xy[out++] = xy[i]; }, progress, xy.size());
  xy.resize(out);
  return xy;
}

}  // namespace tri
