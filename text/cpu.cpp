#include "text/cpu.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace tri {

namespace {

bool choose() {
  const char* want = std::getenv("TRI_KERNELS");
  if (want && std::strcmp(want, "baseline") == 0) return false;
#if TRI_TWO_KERNELS
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
  return true;
#endif
}

__attribute__((always_inline)) inline uint64_t count_bits_body(const uint64_t* words, size_t count) {
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) total += uint64_t(std::popcount(words[i]));
  return total;
}

}  // namespace

bool fast_kernels() {
  static const bool fast = choose();
  return fast;
}

TRI_KERNEL(uint64_t, count_bits, (const uint64_t* words, size_t count), (words, count))

}  // namespace tri
