// The processor's kernels: the binaries are built for the x86-64 baseline,
// and a kernel that gains from popcnt, BMI1 and BMI2 is compiled a second
// time for them and chosen once per run when the processor has all three.
// TRI_KERNELS=baseline in the environment keeps the baseline ones (the tests
// run both and compare their bytes). Cost: one test of a flag per call.
#pragma once

#if defined(__x86_64__) && !(defined(__POPCNT__) && defined(__BMI__) && defined(__BMI2__))
#define TRI_TWO_KERNELS 1
#define TRI_FAST_TARGET __attribute__((target("popcnt,bmi,bmi2")))
#else
#define TRI_TWO_KERNELS 0  // a native build, or a processor without the choice
#define TRI_FAST_TARGET
#endif

#include <bit>
#include <cstdint>

namespace tri {

// Whether the second kernels run: the processor has the instructions, the
// build did not already assume them, and the environment does not ask for
// the baseline.
bool fast_kernels();

#if TRI_TWO_KERNELS
// fast_kernels(), read once at start-up into a flag a hot loop can test.
inline const bool kFastKernels = fast_kernels();
#endif

// The set bits of w. The baseline has no instruction for it and the
// compiler's fallback is a library call, which costs a fifth of the cover's
// time: with the fast kernels this is the processor's instruction, chosen
// by a test of a flag that is the same on every call, else a few shifts.
inline int popcount64(uint64_t w) {
#if TRI_TWO_KERNELS
  if (__builtin_expect(kFastKernels, 1)) {
    uint64_t r;
    asm("popcnt %1, %0" : "=r"(r) : "r"(w));
    return int(r);
  }
  w -= (w >> 1) & 0x5555555555555555ull;
  w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
  w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return int((w * 0x0101010101010101ull) >> 56);
#else
  return std::popcount(w);
#endif
}

}  // namespace tri

// Defines RET NAME PARAMS to run NAME##_body ARGS, compiled twice: a
// function NAME##_body declared always inline holds the kernel.
#if TRI_TWO_KERNELS
#define TRI_KERNEL(RET, NAME, PARAMS, ARGS)                                  \
  TRI_FAST_TARGET static RET NAME##_fast PARAMS { return NAME##_body ARGS; } \
  RET NAME PARAMS { return ::tri::fast_kernels() ? NAME##_fast ARGS : NAME##_body ARGS; }
#else
#define TRI_KERNEL(RET, NAME, PARAMS, ARGS) \
  RET NAME PARAMS { return NAME##_body ARGS; }
#endif
