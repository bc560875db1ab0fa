// A loop over 0..n-1 cut into one run of consecutive items per thread: f(from,
// to) for each run, the first on the calling thread. Where no thread can be
// had, the calling thread does that run too. The runs must not depend on
// each other's order.
//
// Cost: one thread per run beyond the first; nothing else.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace tri {

// How many threads a pass over n items is worth: each at least 2^20
// items, below which starting one costs more than it saves.
inline unsigned parts_for(size_t n, unsigned threads) {
  return unsigned(std::clamp<size_t>(n >> 20, 1, std::max(threads, 1u)));
}

// The threads a whole solve over n cells is worth: one below 2^19 cells,
// where starting threads and the passes made for long lists cost more
// than they save.
inline unsigned solve_threads(size_t n, unsigned threads) { return n < (size_t{1} << 19) ? 1u : std::max(threads, 1u); }

template <class F>
void in_parts(size_t n, unsigned threads, F&& f) {
  size_t parts = std::max<size_t>(1, std::min<size_t>(threads, n));
  std::vector<std::thread> pool;
  for (size_t k = 1; k < parts; ++k) {
    size_t from = n * k / parts, to = n * (k + 1) / parts;
    try {
      pool.emplace_back([&f, from, to] { f(from, to); });
    } catch (...) {  // no thread: run it here
      f(from, to);
    }
  }
  f(0, n / parts);
  for (std::thread& t : pool) t.join();
}

}  // namespace tri
