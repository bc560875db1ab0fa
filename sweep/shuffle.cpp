#include "sweep/shuffle.h"

#include <utility>

namespace tri {

template <class T>
void shuffle_cells(std::vector<T>& v, std::mt19937& gen) {
  size_t n = v.size();
  if (n == 0) return;
  if (0xffffffffu / n >= n) {  // n <= 65535: two positions per draw
    size_t i = 1;
    if (n % 2 == 0) {
      std::swap(v[1], v[uniform_draw(gen, 1)]);
      i = 2;
    }
    while (i != n) {
      uint32_t r = uint32_t(i + 1);
      uint32_t x = uniform_draw(gen, r * (r + 1) - 1);
      std::swap(v[i], v[x / (r + 1)]);
      std::swap(v[i + 1], v[x % (r + 1)]);
      i += 2;
    }
    return;
  }
  // One position per draw. The draws do not depend on the data, so a batch
  // of them is made first and its targets fetched while earlier ones swap.
  constexpr size_t kBatch = 32;
  uint32_t target[kBatch];
  for (size_t i = 1; i < n; i += kBatch) {
    size_t m = std::min(kBatch, n - i);
    for (size_t k = 0; k < m; ++k) {
      target[k] = uniform_draw(gen, uint32_t(i + k));
      __builtin_prefetch(&v[target[k]], 1);
    }
    for (size_t k = 0; k < m; ++k) std::swap(v[i + k], v[target[k]]);
  }
}

template void shuffle_cells(std::vector<Cell>& v, std::mt19937& gen);
template void shuffle_cells(std::vector<uint32_t>& v, std::mt19937& gen);

}  // namespace tri
