#include "sweep/lines.h"

namespace tri {

Lines make_lines(const CellSet& s) {
  Lines g;
  size_t stride = size_t(s.stride), bits = s.words.size() * 64;
  size_t rows = (bits + stride - 1) / stride, bands = (rows + 15) / 16;
  g.per_band = (stride + 31) / 32;
  g.rows.assign(16 * bands * g.per_band, 0);
  auto word = [&](size_t i) { return i < s.words.size() ? s.words[i] : 0; };
  for (size_t row = 0; row < rows; ++row)
    for (size_t j = 0; j < g.per_band; ++j) {
      size_t at = row * stride + 32 * j, n = std::min<size_t>(32, stride - 32 * j);
      uint64_t v = word(at >> 6) >> (at & 63);
      if ((at & 63) > 32) v |= word((at >> 6) + 1) << (64 - (at & 63));
      if (n < 32) v &= (uint64_t{1} << n) - 1;
      g.rows[16 * ((row >> 4) * g.per_band + j) + (row & 15)] = uint32_t(v);
    }
  return g;
}

}  // namespace tri
