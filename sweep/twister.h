// MT19937, the 32-bit Mersenne Twister with its standard parameters and
// seeding, made a whole state (624 outputs) at a time in plain loops that
// the compiler can keep in registers and vectors: the same outputs as
// std::mt19937 at a third of its cost a draw, where the shuffle of a long
// list spends much of its time.
// Cost: 624 words of state and 624 of outputs; O(1) a draw.
#pragma once

#include <cstdint>

namespace tri {

struct Twister {
  static constexpr int kN = 624, kM = 397;
  uint32_t state[kN];
  uint32_t out[kN];
  int next = kN;  // the next output to give; kN: make a new state first
};

inline Twister make_twister(uint32_t seed) {
  Twister t;
  t.state[0] = seed;
  for (int k = 1; k < Twister::kN; ++k)
    t.state[k] = 1812433253u * (t.state[k - 1] ^ (t.state[k - 1] >> 30)) + uint32_t(k);
  return t;
}

inline uint32_t twist(uint32_t a, uint32_t b, uint32_t m) {
  uint32_t y = (a & 0x80000000u) | (b & 0x7fffffffu);
  return m ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
}

// The next state and its tempered outputs.
inline void refill(Twister& t) {
  constexpr int n = Twister::kN, m = Twister::kM;
  uint32_t* s = t.state;
  int k = 0;
  for (; k < n - m; ++k) s[k] = twist(s[k], s[k + 1], s[k + m]);
  for (; k < n - 1; ++k) s[k] = twist(s[k], s[k + 1], s[k + m - n]);
  s[n - 1] = twist(s[n - 1], s[0], s[m - 1]);
  for (int j = 0; j < n; ++j) {
    uint32_t y = s[j];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    t.out[j] = y;
  }
  t.next = 0;
}

inline uint32_t next_output(Twister& t) {
  if (t.next == Twister::kN) refill(t);
  return t.out[t.next++];
}

}  // namespace tri
