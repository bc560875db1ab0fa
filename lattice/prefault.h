// Fresh memory costs its first touch: the kernel clears every page, and on
// a virtual machine the host may have to back it as well, far slower than
// writing it. A Prefault asks for the pages of large arrays on a helper
// thread (madvise populate-write) before the code that fills them gets
// there. Populating keeps whatever a page holds, so the helper never races
// with the arrays' writer; where the kernel cannot do it, or no thread can
// be had, nothing happens and the writer touches the pages itself.
//
// Cost: one thread while it runs; no memory beyond the arrays' own.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace tri {

struct Span {
  const void* at;
  size_t bytes;
};

// The helper, stopped and joined when it goes out of scope. used: how far
// the writer has got into the span that grows (see prefault).
struct Prefault {
  std::atomic<bool> stop{false};
  std::atomic<size_t> used{0};
  std::thread helper;
  ~Prefault() {
    stop = true;
    if (helper.joinable()) helper.join();
  }
};

// Starts populating the spans, a slice of each in turn, so that arrays
// filled side by side are ready in step; and, until stopped, the span
// grows as far as lead bytes past f.used, for an array (a stack) whose
// writer's reach is not known ahead. The spans must stay allocated until f
// is stopped.
inline void prefault(Prefault& f, std::vector<Span> spans, Span grows = {nullptr, 0}, size_t lead = 0) {
#ifdef MADV_POPULATE_WRITE
  auto run = [&f, spans = std::move(spans), grows, lead] {
    constexpr size_t kSlices = 64, kPage = 4096;
    auto populate = [](const Span& s, size_t a, size_t b, bool first) {
      uintptr_t from = uintptr_t(s.at) + a, to = uintptr_t(s.at) + b;
      // Whole pages: the slices meet on page bounds, the first starts inside.
      from = (first ? from + kPage - 1 : from) & ~uintptr_t(kPage - 1), to &= ~uintptr_t(kPage - 1);
      if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    };
    size_t reached = 0;  // of grows
    auto follow = [&] {
      size_t want = std::min(grows.bytes, f.used.load(std::memory_order_relaxed) + lead);
      if (want > reached) populate(grows, reached, want, reached == 0), reached = want;
    };
    for (size_t k = 0; k < kSlices; ++k)
      for (const Span& s : spans) {
        if (f.stop.load(std::memory_order_relaxed)) return;
        populate(s, s.bytes * k / kSlices, s.bytes * (k + 1) / kSlices, k == 0);
        follow();
      }
    while (grows.bytes && reached < grows.bytes && !f.stop.load(std::memory_order_relaxed)) {
      follow();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  };
  try {
    f.helper = std::thread(run);
  } catch (...) {  // no thread to be had: the writer faults the pages itself
  }
#else
  (void)f, (void)spans, (void)grows, (void)lead;
#endif
}

// Faults in the pages of [at, at + bytes) now, a share on each of up to
// that many threads: fresh pages cost far less fetched side by side than
// one after another by a single writer. Keeps what the pages hold.
inline void populate_in_parts(const void* at, size_t bytes, unsigned threads) {
#ifdef MADV_POPULATE_WRITE
  constexpr size_t kPage = 4096, kMin = size_t{8} << 20;
  uintptr_t from = (uintptr_t(at) + kPage - 1) & ~uintptr_t(kPage - 1), to = (uintptr_t(at) + bytes) & ~uintptr_t(kPage - 1);
  if (to <= from || threads < 2 || to - from < kMin) return;
  size_t pages = (to - from) / kPage, parts = std::min<size_t>(threads, (to - from) / kMin + 1);
  std::vector<std::thread> pool;
  auto run = [from, pages, parts](size_t k) {
    uintptr_t a = from + pages * k / parts * kPage, b = from + pages * (k + 1) / parts * kPage;
    if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
  };
  for (size_t k = 1; k < parts; ++k) {
    try {
      pool.emplace_back(run, k);
    } catch (...) {  // no thread: this one does it
      run(k);
    }
  }
  run(0);
  for (std::thread& t : pool) t.join();
#else
  (void)at, (void)bytes, (void)threads;
#endif
}

}  // namespace tri
