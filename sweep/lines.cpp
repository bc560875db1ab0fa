/*
 * Sizes and zeroes the sweep's banded bitmap.
 */
#include "sweep/lines.h"

namespace tri {

Lines blank_lines(size_t stride, size_t bits) {
  Lines g;
  // Both round up: 17 rows take 2 bands.
  size_t rows = (bits + stride - 1) / stride, bands = (rows + 15) / 16;
  g.per_band = (stride + 31) / 32;
  g.rows.assign(16 * bands * g.per_band, 0);
  return g;
}

}  // namespace tri
