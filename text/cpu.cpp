/*
 * Picks the kernels: the environment's wish comes first, then the processor's support.
 */
#include "text/cpu.h"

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

}  // namespace

bool fast_kernels() {
  // Initialised on the first call only, so later changes to the environment have no effect.
  static const bool fast = choose();
  return fast;
}

}  // namespace tri
