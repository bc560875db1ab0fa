#include "lattice/triangle.h"

#include <algorithm>
#include <vector>

namespace tri {

void keep_triangle_cells(CellSet& s) {
  big_vector<uint64_t>& w = s.words;
  const int64_t n = int64_t(w.size());
  if (strided(s)) {
    // Members lie inside a blank border, so a neighbour's bit is step[d]
    // away whatever the box. The words are rewritten in place, in order:
    // the originals of the last reach words, the farthest a neighbour lies
    // behind, are kept in a ring.
    const int64_t reach = int64_t(s.stride) / 64 + 2;
    std::vector<uint64_t> ring(size_t(std::min(reach, n) + 1), 0);
    const int64_t r = int64_t(ring.size());
    int64_t i = 0;
    auto original = [&](int64_t j) -> uint64_t {
      if (j < 0 || j >= n) return 0;
      return j >= i ? w[size_t(j)] : ring[size_t(j % r)];
    };
    // Bits at .. at + 63, zero beyond the ends.
    auto window = [&](int64_t at) {
      int64_t j = at >> 6, sh = at & 63;
      uint64_t lo = original(j);
      return sh == 0 ? lo : (lo >> sh) | (original(j + 1) << (64 - sh));
    };
    for (; i < n; ++i) {
      uint64_t own = w[size_t(i)];
      uint64_t kept = 0;
      if (own) {
        uint64_t m[6];
        for (int d = 0; d < 6; ++d) m[d] = window(i * 64 + s.step[d]);
        kept = own & ((m[0] & m[1]) | (m[1] & m[2]) | (m[2] & m[3]) | (m[3] & m[4]) | (m[4] & m[5]) | (m[5] & m[0]));
      }
      ring[size_t(i % r)] = own;
      w[size_t(i)] = kept;
    }
    return;
  }
  // A tile's neighbours lie in other slots of the table: the kept words of
  // the tiles in use are gathered first, then written back.
  std::vector<uint64_t> kept;
  kept.reserve(s.tiles);
  for (size_t i = 0; i < w.size(); ++i) {
    if (!w[i]) continue;
    uint64_t k = 0;
    for (uint64_t b = w[i]; b; b &= b - 1) {
      size_t at = i * 64 + size_t(std::countr_zero(b));
      if (in_triangle(around_mask_at(s, at))) k |= uint64_t{1} << (at & 63);
    }
    kept.push_back(k);
  }
  size_t next = 0;
  for (uint64_t& word : w)
    if (word) word = kept[next++];
}

}  // namespace tri
