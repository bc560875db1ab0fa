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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace tri {

struct Span {
  const void* at;
  size_t bytes;
};

// The helper, stopped and joined when it goes out of scope.
struct Prefault {
  std::atomic<bool> stop{false};
  std::thread helper;
  ~Prefault() {
    stop = true;
    if (helper.joinable()) helper.join();
  }
};

// Starts populating the spans, a slice of each in turn, so that arrays
// filled side by side are ready in step. The spans must stay allocated
// until f is stopped.
inline void prefault(Prefault& f, std::vector<Span> spans) {
#ifdef MADV_POPULATE_WRITE
  auto run = [&f, spans = std::move(spans)] {
    constexpr size_t kSlices = 64, kPage = 4096;
    for (size_t k = 0; k < kSlices; ++k)
      for (const Span& s : spans) {
        if (f.stop.load(std::memory_order_relaxed)) return;
        uintptr_t from = uintptr_t(s.at) + s.bytes * k / kSlices, to = uintptr_t(s.at) + s.bytes * (k + 1) / kSlices;
        // Whole pages: the slices meet on page bounds, the first starts inside.
        from = (k == 0 ? from + kPage - 1 : from) & ~uintptr_t(kPage - 1), to &= ~uintptr_t(kPage - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
      }
  };
  try {
    f.helper = std::thread(run);
  } catch (...) {  // no thread to be had: the writer faults the pages itself
  }
#else
  (void)f, (void)spans;
#endif
}

}  // namespace tri
