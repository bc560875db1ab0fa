// The cell-set layouts compared on the operation every program repeats:
// the six neighbour lookups of each cell, visited in random order, on a
// dense blob, on four dense blobs at the corners of the 32-bit plane (the
// set's boxes) and on cells scattered over the whole plane (its table).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <unordered_set>

#include "lattice/cellset.h"
#include "lattice/triangle.h"

using namespace tri;

namespace {

enum Shape { kScattered, kDense, kClusters };

std::vector<Cell> cells(int shape, size_t n) {
  std::mt19937_64 rng(1);
  std::vector<Cell> v;
  int side = int(std::sqrt(double(n) / 0.6)) + 1;
  if (shape == kDense || shape == kClusters) {
    int half = shape == kClusters ? side / 2 : side;
    const int64_t corner[4][2] = {{INT32_MAX - half, INT32_MAX - half}, {INT32_MIN, INT32_MIN},
                                  {INT32_MAX - half, INT32_MIN}, {INT32_MIN, INT32_MAX - half}};
    while (v.size() < n) {
      size_t k = shape == kClusters ? v.size() % 4 : 1;
      int64_t x = corner[k][0] + int64_t(rng() % unsigned(half)), y = corner[k][1] + int64_t(rng() % unsigned(half));
      if (shape == kDense) x -= INT32_MIN, y -= INT32_MIN;
      v.push_back(Cell{int32_t(x), int32_t(y)});
    }
  } else {
    while (v.size() < n) v.push_back({int32_t(rng()), int32_t(rng())});
  }
  std::shuffle(v.begin(), v.end(), rng);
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
  auto v = cells(int(st.range(0)), size_t(st.range(1)));
  CellSet s = make_set(v);
  for (auto _ : st) {
    unsigned total = 0;
    for (Cell p : v) total += unsigned(std::popcount(around_mask(s, p)));
    benchmark::DoNotOptimize(total);
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * st.range(1));
}

void BM_Flat(benchmark::State& st) {
  auto v = cells(int(st.range(0)), size_t(st.range(1)));
  FlatSet s = make_flat(v);
  for (auto _ : st) benchmark::DoNotOptimize(count_all(v, [&](Cell q) { return flat_has(s, q); }));
  st.SetItemsProcessed(int64_t(st.iterations()) * st.range(1));
}

void BM_Unordered(benchmark::State& st) {
  auto v = cells(int(st.range(0)), size_t(st.range(1)));
  std::unordered_set<Cell, CellHash> s(v.begin(), v.end());
  for (auto _ : st) benchmark::DoNotOptimize(count_all(v, [&](Cell q) { return s.count(q) > 0; }));
  st.SetItemsProcessed(int64_t(st.iterations()) * st.range(1));
}

// The triangle cells of the whole set, 64 at a time on a bitmap.
void BM_TriangleCells(benchmark::State& st) {
  auto v = cells(int(st.range(0)), size_t(st.range(1)));
  CellSet s = make_set(v);
  for (auto _ : st) {
    CellSet t = s;
    keep_triangle_cells(t);
    benchmark::DoNotOptimize(t.words.data());
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * st.range(1));
}

void BM_Build(benchmark::State& st) {
  auto v = cells(int(st.range(0)), size_t(st.range(1)));
  for (auto _ : st) benchmark::DoNotOptimize(make_set(v).words.data());
  st.SetItemsProcessed(int64_t(st.iterations()) * st.range(1));
}

// range(0): the shape; range(1): cells.
#define SHAPES                                                                                     \
  ->Args({kDense, 1000000})->Args({kClusters, 1000000})->Args({kScattered, 1000000})              \
  ->Args({kDense, 30000000})->Args({kClusters, 30000000})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CellSet) SHAPES;
BENCHMARK(BM_Flat) SHAPES;
BENCHMARK(BM_Unordered) SHAPES;
BENCHMARK(BM_TriangleCells) SHAPES;
BENCHMARK(BM_Build) SHAPES;

}  // namespace

BENCHMARK_MAIN();
