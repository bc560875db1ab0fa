// The cell-set layouts compared on the operation every program repeats:
// the six neighbour lookups of each cell, on a dense blob and on cells
// scattered over the whole 32-bit plane.
#include <benchmark/benchmark.h>

#include <random>
#include <unordered_set>

#include "lattice/cellset.h"

namespace {

std::vector<Cell> cells(bool dense, size_t n) {
  std::mt19937_64 rng(1);
  std::vector<Cell> v;
  if (dense) {
    int side = int(std::sqrt(double(n) / 0.6)) + 1;
    while (v.size() < n) {
      Cell c{int(rng() % unsigned(side)), int(rng() % unsigned(side))};
      v.push_back(c);
    }
  } else {
    while (v.size() < n) v.push_back({int32_t(rng()), int32_t(rng())});
  }
  return v;
}

struct CellHash {
  size_t operator()(Cell c) const { return phash<int, int>{}(c); }
};

// A flat open-addressing table of whole cells keyed by phash, mixed.
struct FlatSet {
  std::vector<uint64_t> keys;
  uint64_t mask;
};
uint64_t pack(Cell c) { return (uint64_t(uint32_t(c.x)) << 32) | uint32_t(c.y); }
FlatSet make_flat(const std::vector<Cell>& v) {
  size_t cap = 16;
  while (cap < 2 * v.size()) cap *= 2;
  FlatSet s{std::vector<uint64_t>(cap, kFree), cap - 1};
  for (Cell c : v) {  // (-1, -1) is the free mark; the benchmark never holds it
    size_t i = size_t(mix64(phash<int, int>{}(c)) & s.mask);
    while (s.keys[i] != kFree && s.keys[i] != pack(c)) i = (i + 1) & s.mask;
    s.keys[i] = pack(c);
  }
  return s;
}
bool flat_has(const FlatSet& s, Cell c) {
  size_t i = size_t(mix64(phash<int, int>{}(c)) & s.mask);
  for (;;) {
    if (s.keys[i] == pack(c)) return true;
    if (s.keys[i] == kFree) return false;
    i = (i + 1) & s.mask;
  }
}

template <class Has>
unsigned count_all(const std::vector<Cell>& v, Has has) {
  unsigned total = 0;
  for (Cell p : v)
    for (int d = 0; d < 6; ++d) {
      Cell q;
      if (around(p, d, q) && has(q)) ++total;
    }
  return total;
}

void BM_CellSet(benchmark::State& st) {
  auto v = cells(st.range(0), size_t(st.range(1)));
  CellSet s = make_set(v);
  for (auto _ : st) {
    unsigned total = 0;
    for (Cell p : v) total += unsigned(std::popcount(around_mask(s, p)));
    benchmark::DoNotOptimize(total);
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * st.range(1));
}

void BM_Flat(benchmark::State& st) {
  auto v = cells(st.range(0), size_t(st.range(1)));
  FlatSet s = make_flat(v);
  for (auto _ : st) benchmark::DoNotOptimize(count_all(v, [&](Cell q) { return flat_has(s, q); }));
  st.SetItemsProcessed(int64_t(st.iterations()) * st.range(1));
}

void BM_Unordered(benchmark::State& st) {
  auto v = cells(st.range(0), size_t(st.range(1)));
  std::unordered_set<Cell, CellHash> s(v.begin(), v.end());
  for (auto _ : st) benchmark::DoNotOptimize(count_all(v, [&](Cell q) { return s.count(q) > 0; }));
  st.SetItemsProcessed(int64_t(st.iterations()) * st.range(1));
}

void BM_Build(benchmark::State& st) {
  auto v = cells(st.range(0), size_t(st.range(1)));
  for (auto _ : st) benchmark::DoNotOptimize(make_set(v).words.data());
  st.SetItemsProcessed(int64_t(st.iterations()) * st.range(1));
}

// range(0): 1 dense, 0 scattered; range(1): cells.
#define SHAPES ->Args({1, 1000000})->Args({0, 1000000})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CellSet) SHAPES;
BENCHMARK(BM_Flat) SHAPES;
BENCHMARK(BM_Unordered) SHAPES;
BENCHMARK(BM_Build) SHAPES;

}  // namespace

BENCHMARK_MAIN();
