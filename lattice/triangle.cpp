#include "lattice/triangle.h"

namespace tri {

namespace {

// Bits at .. at + 63 of a bitmap, zero beyond its ends.
uint64_t window(const big_vector<uint64_t>& w, int64_t at) {
  int64_t i = at >> 6, r = at & 63, n = int64_t(w.size());
  uint64_t lo = i >= 0 && i < n ? w[size_t(i)] : 0;
  if (r == 0) return lo;
  uint64_t hi = i + 1 >= 0 && i + 1 < n ? w[size_t(i + 1)] : 0;
  return (lo >> r) | (hi << (64 - r));
}

}  // namespace

void keep_triangle_cells(CellSet& s) {
  big_vector<uint64_t> kept(s.words.size(), 0);
  if (strided(s)) {
    // Members lie inside a blank border, so a neighbour's bit is step[d]
    // away whatever the box.
    for (size_t i = 0; i < s.words.size(); ++i) {
      if (!s.words[i]) continue;
      uint64_t n[6];
      for (int d = 0; d < 6; ++d) n[d] = window(s.words, int64_t(i * 64) + s.step[d]);
      uint64_t pairs = (n[0] & n[1]) | (n[1] & n[2]) | (n[2] & n[3]) | (n[3] & n[4]) | (n[4] & n[5]) | (n[5] & n[0]);
      kept[i] = s.words[i] & pairs;
    }
  } else {
    for (size_t i = 0; i < s.words.size(); ++i)
      for (uint64_t w = s.words[i]; w; w &= w - 1) {
        size_t b = i * 64 + size_t(std::countr_zero(w));
        if (in_triangle(around_mask_at(s, b))) kept[i] |= uint64_t{1} << (b & 63);
      }
  }
  s.words.swap(kept);
}

}  // namespace tri
