// A count of work done that a long computation is given to advance: a
// strategy or the reader stores how far it is, and whoever made the count
// (the progress line of text/progress.h, a test) reads it. A report is one
// relaxed store; hot loops make one every kProgressStep steps. A
// computation given no count (nullptr) reports nothing.
//
// Stable for library users: Progress and the two functions below.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tri {

// A stretch of steps between two reports that costs nothing to notice.
inline constexpr size_t kProgressStep = 65536;

struct Progress {
  std::atomic<uint64_t> done{0};
  std::atomic<uint64_t> total{0};  // 0: the share is unknown
};

// How much work there is, and nothing of it done yet.
inline void progress_total(Progress* p, uint64_t total) {
  if (!p) return;
  p->done.store(0, std::memory_order_relaxed);
  p->total.store(total, std::memory_order_relaxed);
}

// How much of it is done.
inline void progress_at(Progress* p, uint64_t done) {
  if (p) p->done.store(done, std::memory_order_relaxed);
}

}  // namespace tri
