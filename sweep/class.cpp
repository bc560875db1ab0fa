#include "sweep/class.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "lattice/cellset.h"
#include "lattice/parts.h"
#include "lattice/triangle.h"
#include "text/cpu.h"

namespace tri {

namespace {

// Calls f(i) for every position i in [from, to) of xy whose cell is of
// class c (any class when c is 3) and a member of the set, in order. In a
// list in random order each lookup misses the caches: the words of a chunk
// of such cells are fetched before the chunk is looked at. Reports to
// progress as if the other parts kept pace with this one, scaled by parts.
template <class F>
void each_member_of_class(const CellSet& set, const std::vector<Cell>& xy, size_t from, size_t to, int c, F&& f,
                          Progress* progress, uint64_t done, size_t parts) {
  constexpr size_t chunk = 16;
  size_t pos[chunk], bit[chunk];
  bool strided_set = strided(set);
  size_t m = 0;
  auto flush = [&] {
    for (size_t k = 0; k < m; ++k)
      if (strided_set ? test_bit(set, bit[k]) : contains(set, xy[pos[k]])) f(pos[k]);
    m = 0;
  };
  for (size_t i = from; i < to; ++i) {
    if (progress && (i - from) % kProgressStep == 0) progress_at(progress, done + (i - from) * parts);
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

// Runs f(from, to, report) over runs of 0..n-1 on up to threads threads,
// report set for the first run only (the progress line follows it).
template <class F>
void over_parts(size_t n, unsigned threads, F&& f) {
  unsigned parts = parts_for(n, threads);
  in_parts(n, parts, [&](size_t from, size_t to) { f(from, to, from == 0, size_t(parts)); });
}

}  // namespace

std::vector<Cell> class_list(std::vector<Cell> xy, Progress* progress, unsigned threads) {
  // The set reduced to its triangle cells: one bit per lookup, found for
  // all members at once in the set's own order.
  progress_total(progress, 2 * uint64_t(xy.size()));
  CellSet set = make_set(xy, threads);
  size_t distinct = 0;
  for (uint64_t w : set.words) distinct += size_t(popcount64(w));
  keep_triangle_cells(set);
  std::array<int32_t, 3> count{0, 0, 0};
  if (distinct == xy.size()) {
    // Every cell once: the counts come from the set in its own order.
    for_each_cell(set, [&](Cell p) { ++count[size_t(color_class(p))]; });
  } else {
    std::mutex merge;
    over_parts(xy.size(), threads, [&](size_t from, size_t to, bool report, size_t parts) {
      std::array<int32_t, 3> own{0, 0, 0};
      each_member_of_class(set, xy, from, to, 3, [&](size_t i) { ++own[size_t(color_class(xy[i]))]; },
                           report ? progress : nullptr, 0, parts);
      std::lock_guard<std::mutex> hold(merge);
      for (size_t c = 0; c < 3; ++c) count[c] += own[c];
    });
  }
  // Fewest cells first, the lower class on a tie.
  int chosen = 0;
  for (int c = 1; c < 3; ++c)
    if (count[size_t(c)] < count[size_t(chosen)]) chosen = c;
  // The chosen cells of each run over the front of the run: the k-th comes
  // from position k of the run or later, so nothing unread is overwritten.
  // Then the runs' cells are moved down after each other, in order.
  std::vector<std::pair<size_t, size_t>> runs;  // (from, chosen cells)
  std::mutex merge;
  over_parts(xy.size(), threads, [&](size_t from, size_t to, bool report, size_t parts) {
    size_t out = from;
    each_member_of_class(set, xy, from, to, chosen, [&](size_t i) { xy[out++] = xy[i]; },
                         report ? progress : nullptr, xy.size(), parts);
    std::lock_guard<std::mutex> hold(merge);
    runs.push_back({from, out - from});
  });
  std::sort(runs.begin(), runs.end());
  size_t out = 0;
  for (auto [from, k] : runs) {
    if (from != out)
      std::copy(xy.begin() + std::ptrdiff_t(from), xy.begin() + std::ptrdiff_t(from + k), xy.begin() + std::ptrdiff_t(out));
    out += k;
  }
  xy.resize(out);
  return xy;
}

}  // namespace tri
