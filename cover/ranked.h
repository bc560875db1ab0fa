// Ids 0..n-1 ranked by a live count 1..6: for each count, the set of ids
// with it, with insert, erase and the smallest member. The six sets share
// their lowest level: per block of 64 ids one cache line holds a word for
// each count, so moving an id from one count to the next touches one line.
// Above it, one bit-tree per count marks the blocks that hold a member.
//
// Cost: insert, erase, smallest and next O(log64 n); 1 byte per id and a
// little more.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cover/bittree.h"
#include "lattice/pages.h"

namespace tri {

struct alignas(64) RankBlock {
  uint64_t count[8];  // count[k - 1]: the members with count k; 6 and 7 unused
};

struct Ranked {
  big_vector<RankBlock> low;
  std::array<BitTree, 6> high;   // per count: the blocks with a member of it
  std::array<size_t, 6> size{};  // per count: its members
};

inline void rk_init(Ranked& r, size_t n) {
  size_t blocks = (n + 63) / 64;
  r.low.assign(blocks, RankBlock{});
  for (BitTree& b : r.high) bt_init(b, blocks);
  r.size = {};
}

inline void rk_insert(Ranked& r, int k, size_t i) {
  uint64_t& w = r.low[i >> 6].count[k - 1];
  if (!w) bt_insert(r.high[size_t(k - 1)], i >> 6);
  w |= uint64_t{1} << (i & 63);
  ++r.size[size_t(k - 1)];
}

inline void rk_erase(Ranked& r, int k, size_t i) {
  uint64_t& w = r.low[i >> 6].count[k - 1];
  w &= ~(uint64_t{1} << (i & 63));
  if (!w) bt_erase(r.high[size_t(k - 1)], i >> 6);
  --r.size[size_t(k - 1)];
}

// The smallest member with count k; there must be one.
inline size_t rk_min(const Ranked& r, int k) {
  size_t b = bt_min(r.high[size_t(k - 1)]);
  return b * 64 + size_t(std::countr_zero(r.low[b].count[k - 1]));
}

// The smallest member with count k after i, or kEnd.
inline size_t rk_next(const Ranked& r, int k, size_t i) {
  size_t j = i + 1, b = j >> 6;
  if (b >= r.low.size()) return kEnd;
  uint64_t w = r.low[b].count[k - 1] & (~uint64_t{0} << (j & 63));
  if (w) return b * 64 + size_t(std::countr_zero(w));
  b = bt_next(r.high[size_t(k - 1)], b + 1);
  return b == kEnd ? kEnd : b * 64 + size_t(std::countr_zero(r.low[b].count[k - 1]));
}

}  // namespace tri
