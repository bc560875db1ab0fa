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

namespace tri {

// Whether the second kernels run: the processor has the instructions, the
// build did not already assume them, and the environment does not ask for
// the baseline.
bool fast_kernels();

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
