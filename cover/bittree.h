// A set of small integers 0..n-1 as a tree of 64-bit words: insert, erase,
// the smallest member and the next member in O(log64 n), n / 8 bytes and a
// little more.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tri {

struct BitTree {
  std::vector<std::vector<uint64_t>> level;  // level[0] holds one bit per member
};

inline void bt_init(BitTree& b, size_t n) {
  b.level.clear();
  do {
    n = (n + 63) / 64;
    b.level.emplace_back(n ? n : 1, 0);
  } while (n > 1);
}

inline void bt_insert(BitTree& b, size_t i) {
  for (auto& words : b.level) {
    uint64_t& w = words[i >> 6];
    bool was = w != 0;
    w |= uint64_t{1} << (i & 63);
    if (was) return;
    i >>= 6;
  }
}

inline void bt_erase(BitTree& b, size_t i) {
  for (auto& words : b.level) {
    uint64_t& w = words[i >> 6];
    w &= ~(uint64_t{1} << (i & 63));
    if (w) return;
    i >>= 6;
  }
}

// The smallest member; the tree must not be empty.
inline size_t bt_min(const BitTree& b) {
  size_t i = 0;
  for (size_t l = b.level.size(); l-- > 0;) i = i * 64 + size_t(std::countr_zero(b.level[l][i]));
  return i;
}

// The smallest member at or after i, or kEnd when there is none.
inline constexpr size_t kEnd = ~size_t{0};

inline size_t bt_next(const BitTree& b, size_t i) {
  size_t l = 0;
  for (; l < b.level.size(); ++l) {  // up until a word holds a member at or after i
    size_t w = i >> 6;
    if (w >= b.level[l].size()) return kEnd;
    uint64_t m = b.level[l][w] & (~uint64_t{0} << (i & 63));
    if (m) {
      i = w * 64 + size_t(std::countr_zero(m));
      break;
    }
    i = w + 1;
  }
  if (l == b.level.size()) return kEnd;
  while (l-- > 0) i = i * 64 + size_t(std::countr_zero(b.level[l][i]));
  return i;
}

}  // namespace tri
