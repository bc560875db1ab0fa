#include "sweep/windows.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "sweep/shuffle.h"
#include "text/team.h"
#include "text/threads.h"

namespace tri {

namespace {

// uniform_draw(gen, m - 1) for m = 2, 3, ... in turn, without a division a
// draw: from m = 65536 on, 2^32 / m falls by less than one a step, so the
// scale is kept from step to step, and the division by it is a multiply
// by its rounded-up inverse, 2^64 / scale, exact for every 32-bit output.
struct Drawer {
  uint32_t m = 0, scale = 0;
  uint64_t inverse = 0;
};

Drawer drawer_at(size_t step) {
  Drawer d;
  d.m = uint32_t(step + 1);
  d.scale = 0xffffffffu / d.m;
  d.inverse = ~uint64_t{0} / d.scale + 1;
  return d;
}

// The window's targets, the outputs taken straight from the generator's
// block so that its place stays in a register.
void draw_targets(uint32_t* target, Drawer& d, Twister& gen, size_t k) {
  __extension__ using wide = unsigned __int128;
  // Locals, which the stores to target cannot alias.
  int next = gen.next;
  uint32_t m = d.m, scale = d.scale;
  uint64_t inverse = d.inverse;
  for (size_t j = 0; j < k; ++j) {
    uint32_t limit = m * scale, x;
    do {
      if (next == Twister::kN) refill(gen), next = 0;
      x = gen.out[next++];
    } while (x >= limit);
    target[j] = uint32_t((wide(x) * inverse) >> 64);
    ++m;
    if (uint64_t(scale) * m > 0xffffffffu) {
      scale = 0xffffffffu / m;
      inverse = ~uint64_t{0} / scale + 1;
    }
  }
  gen.next = next;
  d.m = m, d.scale = scale, d.inverse = inverse;
}

// The steps a to b-1: their targets, whether each may share a place with
// another step of the window, and those that may, in order.
struct Window {
  size_t a = 0, b = 0;
  std::vector<uint32_t> target;
  std::vector<uint8_t> tied;
  std::vector<uint32_t> order;  // the tied steps, as offsets from a
};

// Two bits a hash of a target below the window: seen once, seen twice. A
// step whose hash is seen twice is taken as tied: a false tie only makes
// the step wait its turn on one thread, and with 64 bits a step of the
// window one comes for under 2 % of the steps. No branch a step; the bits
// are cleared step by step after.
struct Seen {
  std::vector<uint64_t> once, twice;
  unsigned shift = 0;  // 64 - log2 of the bits
};

Seen seen_for(size_t steps) {
  Seen s;
  unsigned bits = 6;
  while ((size_t{1} << bits) < 64 * steps) ++bits;
  s.once.assign(size_t{1} << (bits - 6), 0);
  s.twice.assign(size_t{1} << (bits - 6), 0);
  s.shift = 64 - bits;
  return s;
}

void draw_window(Window& w, Drawer& d, Twister& gen, Seen& seen, size_t a, size_t b) {
  w.a = a, w.b = b;
  const size_t k = b - a;
  // Plain pointers: the byte stores to tied would otherwise make every
  // vector's pointer be read again at each step.
  uint32_t* __restrict target = w.target.data();
  uint8_t* __restrict tied = w.tied.data();
  uint64_t* __restrict once = seen.once.data();
  uint64_t* __restrict twice = seen.twice.data();
  const unsigned shift = seen.shift;
  auto hash = [shift](uint32_t t) { return size_t((uint64_t(t) * 0x9e3779b97f4a7c15ull) >> shift); };
  draw_targets(target, d, gen, k);
  for (size_t j = 0; j < k; ++j) {
    size_t h = hash(target[j]);
    uint64_t bit = uint64_t(target[j] < a) << (h & 63);
    twice[h >> 6] |= once[h >> 6] & bit;
    once[h >> 6] |= bit;
  }
  for (size_t j = 0; j < k; ++j) {
    size_t h = hash(target[j]);
    tied[j] = uint8_t((twice[h >> 6] >> (h & 63)) & 1);
  }
  for (size_t j = 0; j < k; ++j) {
    uint32_t t = target[j];
    size_t h = hash(t);
    once[h >> 6] = twice[h >> 6] = 0;
    // Onto a step of the window itself (a swap with itself ties nothing).
    if (t >= a && t != a + j) tied[j] = tied[t - a] = 1;
  }
  w.order.clear();
  for (size_t j = 0; j < k; ++j)
    if (tied[j]) w.order.push_back(uint32_t(j));
}

// The untied steps of offsets lo to hi-1, their targets fetched ahead.
template <class T>
void swap_free(std::vector<T>& v, const Window& w, size_t lo, size_t hi) {
  constexpr size_t kAhead = 16;
  for (size_t j = lo; j < std::min(hi, lo + kAhead); ++j) __builtin_prefetch(&v[w.target[j]], 1);
  for (size_t j = lo; j < hi; ++j) {
    if (j + kAhead < hi) __builtin_prefetch(&v[w.target[j + kAhead]], 1);
    if (!w.tied[j]) std::swap(v[w.a + j], v[w.target[j]]);
  }
}

}  // namespace

template <class T>
void shuffle_on_threads(std::vector<T>& v, Twister& gen, unsigned threads, WindowOptions o) {
  const size_t n = v.size(), steps = std::clamp<size_t>(o.steps, 1, 0xffff), from = std::max<size_t>(o.from, 1);
  if (threads < 2 || n < 65536 || n < from + 2 * steps) {
    shuffle_cells(v, gen);
    return;
  }
  swap_steps(v, gen, 1, from);
  Drawer d = drawer_at(from);
  Seen seen = seen_for(steps);
  Window win[2];
  for (Window& w : win) w.target.resize(steps), w.tied.resize(steps), w.order.reserve(steps);
  draw_window(win[0], d, gen, seen, from, std::min(n, from + steps));
  Team team;
  team.seats = threads;
  std::vector<std::thread> pool;
  for (unsigned k = 1; k < threads && spawn(pool, [&team] { help(team); }); ++k) {
  }
  // Job items: 0 draws the next window, 1 makes the tied steps in order,
  // the rest make the free steps, a slice each.
  const size_t slices = 4 * size_t(threads);
  for (size_t cur = 0; win[cur].a < win[cur].b; cur ^= 1) {
    Window &w = win[cur], &next = win[cur ^ 1];
    size_t a = w.b, b = std::min(n, a + steps), k = w.b - w.a;
    auto job = [&](size_t item) {
      if (item == 0) {
        if (a < b) draw_window(next, d, gen, seen, a, b);
        else next.a = next.b = a;
      } else if (item == 1) {
        for (uint32_t j : w.order) std::swap(v[w.a + j], v[w.target[j]]);
      } else {
        size_t s = item - 2;
        swap_free(v, w, s * k / slices, (s + 1) * k / slices);
      }
    };
    run(team, 2 + slices, job);
  }
  close(team);
  for (std::thread& t : pool) t.join();
}

template void shuffle_on_threads(std::vector<Cell>& v, Twister& gen, unsigned threads, WindowOptions o);
template void shuffle_on_threads(std::vector<uint32_t>& v, Twister& gen, unsigned threads, WindowOptions o);

}  // namespace tri
