#include "sweep/shuffle.h"

#include <utility>

namespace tri {

template <class T, class G>
void shuffle_cells(std::vector<T>& v, G& gen) {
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
  swap_steps(v, gen, 1, n);
}

template <class T, class G>
void swap_steps(std::vector<T>& v, G& gen, size_t from, size_t to) {
  // One position per draw. The draws do not depend on the data, so each is
  // made a fixed distance ahead of its swap and its target fetched in
  // between, keeping that many fetches in flight.
  constexpr size_t kAhead = 64;
  uint32_t target[kAhead];
  size_t made = from;  // the next position to draw for
  auto draw_next = [&] {
    uint32_t t = uniform_draw(gen, uint32_t(made));
    target[made % kAhead] = t;
    __builtin_prefetch(&v[t], 1);
    ++made;
  };
  while (made < to && made < from + kAhead) draw_next();
  for (size_t i = from; i < to; ++i) {
    std::swap(v[i], v[target[i % kAhead]]);
    if (made < to) draw_next();
  }
}

template void shuffle_cells(std::vector<Cell>& v, std::mt19937& gen);
template void shuffle_cells(std::vector<uint32_t>& v, std::mt19937& gen);
template void shuffle_cells(std::vector<Cell>& v, Twister& gen);
template void shuffle_cells(std::vector<uint32_t>& v, Twister& gen);
template void swap_steps(std::vector<Cell>& v, Twister& gen, size_t from, size_t to);
template void swap_steps(std::vector<uint32_t>& v, Twister& gen, size_t from, size_t to);

}  // namespace tri
