// Large per-cell arrays on huge pages: an allocator for std::vector that
// maps blocks of 2 MiB or more on their own, aligned to 2 MiB, and asks the
// kernel for transparent huge pages there (madvise). A random load into a
// large array then misses the TLB far less often. Where the kernel offers
// no huge pages the advice fails and the memory stays in small pages;
// nothing else changes. Smaller blocks come from the ordinary heap.
//
// Cost: one mmap and one munmap per large block; no extra memory beyond
// rounding the block up to whole huge pages.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace tri {

inline constexpr size_t kHugePage = size_t{2} << 20;

inline size_t huge_round(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

// Maps bytes (at least kHugePage) on a 2 MiB boundary; nullptr on failure.
inline void* huge_map(size_t bytes) {
  size_t size = huge_round(bytes);
  void* p = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // Trim the head and the tail so that the block starts on a boundary.
  uintptr_t start = uintptr_t(p), aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (aligned > start) munmap(p, aligned - start);
  size_t tail = kHugePage - (aligned - start);
  if (tail) munmap(reinterpret_cast<void*>(aligned + size), tail);
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // advice only: failure is fine
  return reinterpret_cast<void*>(aligned);
}

template <class T>
struct huge_alloc {
  using value_type = T;
  huge_alloc() = default;
  template <class U>
  huge_alloc(const huge_alloc<U>&) {}

  T* allocate(size_t n) {
    size_t bytes = n * sizeof(T);
    if (bytes >= kHugePage) {
      if (void* p = huge_map(bytes)) return static_cast<T*>(p);
      throw std::bad_alloc();
    }
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) {
    size_t bytes = n * sizeof(T);
    if (bytes >= kHugePage)
      munmap(p, huge_round(bytes));
    else
      std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const huge_alloc&, const huge_alloc&) { return true; }
};

// A growable array whose large blocks sit on huge pages.
template <class T>
using big_vector = std::vector<T, huge_alloc<T>>;

// Large blocks on huge pages, whose resize leaves new elements unset: for
// arrays whose every entry is written before it is read, where clearing
// them first would cost a pass over them.
template <class T>
struct raw_alloc : huge_alloc<T> {
  template <class U>
  struct rebind {
    using other = raw_alloc<U>;
  };
  raw_alloc() = default;
  template <class U>
  raw_alloc(const raw_alloc<U>&) {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

template <class T>
using raw_vector = std::vector<T, raw_alloc<T>>;

}  // namespace tri
