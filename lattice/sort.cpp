/*
 * Sorts short lists by comparison; longer ones become 64-bit keys, ordered from the lowest digit
 * up and unpacked into the same vector.
 */
#include "lattice/sort.h"

#include <algorithm>
#include <cstdint>

namespace tri {

namespace {
// Flipping the sign bits makes unsigned order match signed order: -1 becomes 0x7fffffff, just
// below 0 at 0x80000000.
uint64_t order_key(Cell c) {
  return (uint64_t(uint32_t(c.x) ^ 0x80000000u) << 32) | (uint32_t(c.y) ^ 0x80000000u);
}
}  // namespace

void sort_cells(std::vector<Cell>& cells) {
  size_t n = cells.size();
  if (n < 4096) {
    std::sort(cells.begin(), cells.end());
    return;
  }
  std::vector<uint64_t> a(n), b(n);
  for (size_t i = 0; i < n; ++i) a[i] = order_key(cells[i]);
  std::vector<size_t> count(1 << 16);
  for (int shift = 0; shift < 64; shift += 16) {
    std::fill(count.begin(), count.end(), 0);
    for (uint64_t k : a) ++count[(k >> shift) & 0xffff];
    if (count[(a[0] >> shift) & 0xffff] == n) continue;  // one digit for all
    size_t sum = 0;
    // Turns counts into start positions: 2, 0, 3 become 0, 2, 2.
    for (size_t& c : count) {
      size_t here = c;
      c = sum;
      sum += here;
    }
    // Reading a in order keeps equal digits in sequence, so earlier passes' order survives.
    for (uint64_t k : a) b[count[(k >> shift) & 0xffff]++] = k;
    a.swap(b);
  }
  // Skipped passes leave a untouched, so it holds the sorted keys either way.
  for (size_t i = 0; i < n; ++i)
    cells[i] = {int32_t(uint32_t(a[i] >> 32) ^ 0x80000000u), int32_t(uint32_t(a[i]) ^ 0x80000000u)};
}

}  // namespace tri
