// The split bound on small random instances, against the exact search: the
// parts cover every cell once, their sum is below every removal list, and
// where it meets the fewest, an answer of that length deletes exactly the
// fewest of each part; the counts a search keeps per part follow from the
// cells' states.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "exact/partition.h"
#include "exact/search.h"
#include "lattice/walk.h"
#include "tests/cells.h"

using namespace tri;

namespace {

// Cells, their triangles written out plainly, and a greedy packing.
struct Plain {
  std::vector<Cell> cells;
  std::vector<std::array<int32_t, 3>> tri;
  std::vector<int32_t> first, list, order, packed;
};

Plain plain_of(const std::vector<Cell>& xy) {
  Plain p;
  std::map<std::pair<int, int>, int32_t> id;
  for (Cell c : xy)
    if (id.emplace(std::make_pair(c.x, c.y), int32_t(p.cells.size())).second) p.cells.push_back(c);
  auto at = [&](int x, int y) {
    auto it = id.find({x, y});
    return it == id.end() ? -1 : it->second;
  };
  for (Cell c : p.cells) {
    int32_t a = at(c.x, c.y), b = at(c.x + 1, c.y), d = at(c.x, c.y + 1);
    if (b >= 0 && d >= 0) p.tri.push_back({a, b, d});
    int32_t f = at(c.x - 1, c.y), g = at(c.x, c.y - 1);
    if (f >= 0 && g >= 0) p.tri.push_back({f, g, a});
  }
  size_t n = p.cells.size();
  Lists<> of = triangles_of_cells(n, p.tri);
  p.first = std::move(of.first);
  p.list = std::move(of.items);
  std::vector<uint8_t> used(n, 0);
  for (size_t t = 0; t < p.tri.size(); ++t) {
    p.order.push_back(int32_t(t));
    bool apart = true;
    for (int32_t c : p.tri[t]) apart = apart && !used[size_t(c)];
    if (!apart) continue;
    for (int32_t c : p.tri[t]) used[size_t(c)] = 1;
    p.packed.push_back(int32_t(t));
  }
  return p;
}

// The fewest of a set of cells, by the exact search on those cells alone.
int32_t fewest_of(const Plain& p, const std::vector<int32_t>& cells) {
  std::vector<Cell> xy;
  for (int32_t c : cells) xy.push_back(p.cells[size_t(c)]);
  ExactResult r = exact_cover(xy, {.group_steps = 1u << 30});
  return r.solved ? int32_t(r.positions.size()) : -1;
}

Split split_at(const Plain& p, int radius) {
  CountRest count = [&](const std::vector<int32_t>& cells, const std::vector<int32_t>&, uint64_t, uint64_t& steps) {
    ++steps;
    return fewest_of(p, cells);
  };
  return split_of(int32_t(p.cells.size()), p.tri, p.first, p.list, p.order, p.packed, radius, count, 1u << 30);
}

// Each cell's line along one lattice axis, from 0, and its colour class.
std::vector<int32_t> lines_of(const Plain& p, int axis) {
  std::vector<int32_t> line;
  for (Cell c : p.cells) line.push_back(axis == 0 ? c.x : axis == 1 ? c.y : c.x + c.y);
  int32_t least = line.empty() ? 0 : *std::min_element(line.begin(), line.end());
  for (int32_t& l : line) l -= least;
  return line;
}

std::vector<uint8_t> classes_of(const Plain& p) {
  std::vector<uint8_t> cls;
  for (Cell c : p.cells) cls.push_back(uint8_t(color_class(c)));
  return cls;
}

Split slabs_of(const Plain& p, int axis, int64_t target = 0, uint64_t limit = 1u << 30) {
  return slab_split(lines_of(p, axis), classes_of(p), p.tri, p.order, {2, 3}, target, limit);
}

// The plain sum: every cut of the lines into runs of one to three, each
// run's fewest by the exact search on its cells alone.
int64_t plain_slab_sum(const Plain& p, int axis) {
  std::vector<int32_t> line = lines_of(p, axis);
  int32_t L = line.empty() ? 0 : *std::max_element(line.begin(), line.end()) + 1;
  std::vector<int64_t> best(size_t(L) + 1, 0);
  for (int32_t b = 1; b <= L; ++b) {
    best[size_t(b)] = best[size_t(b) - 1];
    for (int32_t w = 2; w <= 3 && w <= b; ++w) {
      std::vector<int32_t> cells;
      for (size_t c = 0; c < line.size(); ++c)
        if (line[c] >= b - w && line[c] < b) cells.push_back(int32_t(c));
      best[size_t(b)] = std::max(best[size_t(b)], best[size_t(b - w)] + fewest_of(p, cells));
    }
  }
  return best[size_t(L)];
}

// Whether every cell lies in one part, the parts' fewest sum to the
// bound, and, where the bound meets the answer, it deletes exactly the
// fewest of each part.
void expect_parts(const Plain& p, const std::vector<Cell>& xy, const Split& sp, const ExactResult& best, int& met) {
  int64_t sum = 0;
  for (size_t q = 0; q + 1 < sp.first.size(); ++q) {
    sum += sp.fewest[q];
    for (int32_t k = sp.first[q]; k < sp.first[q + 1]; ++k) ASSERT_EQ(sp.part[size_t(sp.cells[size_t(k)])], int32_t(q));
  }
  ASSERT_EQ(sp.cells.size(), p.cells.size());
  ASSERT_EQ(sum, sp.lower);
  ASSERT_LE(sp.lower, int64_t(best.positions.size()));
  if (sp.lower != int64_t(best.positions.size())) return;
  ++met;
  std::vector<int32_t> in(sp.fewest.size(), 0);
  std::map<std::pair<int, int>, int32_t> id;
  for (size_t c = 0; c < p.cells.size(); ++c) id[{p.cells[c].x, p.cells[c].y}] = int32_t(c);
  for (int32_t k : best.positions) ++in[size_t(sp.part[size_t(id[{xy[size_t(k)].x, xy[size_t(k)].y}])])];
  ASSERT_EQ(in, sp.fewest);
}

// A random patch of side 4 to 9, each position drawn with a density of
// 0.5 up to 0.5 + (densities - 1) / 10, and its answer.
struct Patch {
  std::vector<Cell> xy;
  Plain p;
  ExactResult best;
};

Patch random_patch(std::mt19937& rng, unsigned densities) {
  int side = 4 + int(rng() % 6);
  std::vector<Cell> xy = random_cells(rng, size_t(side * side) * (5 + rng() % densities) / 10, {side, side, 0, 0});
  Plain p = plain_of(xy);
  ExactResult best = exact_cover(xy, {.group_steps = 1u << 30});
  return {std::move(xy), std::move(p), std::move(best)};
}

TEST(Split, TheTrianglesAreTheLatticeOnes) {
  std::mt19937 rng(41);
  for (int round = 0; round < 200; ++round) {
    std::vector<Cell> xy = random_cells(rng, rng() % 60, {7, 7, 2, 0});
    EXPECT_EQ(plain_of(xy).tri.size(), count_triangles(make_set(xy)));
  }
}

TEST(Split, BoundsEveryList) {
  std::mt19937 rng(43);
  int met = 0;
  for (int round = 0; round < 400; ++round) {
    auto [xy, p, best] = random_patch(rng, 5);
    ASSERT_TRUE(best.solved);
    for (int radius = 0; radius <= 3; ++radius) {
      Split sp = split_at(p, radius);
      ASSERT_GE(sp.lower, 0);
      expect_parts(p, xy, sp, best, met);
    }
  }
  EXPECT_GT(met, 200);
}

TEST(Slabs, MatchThePlainSumAndBoundEveryList) {
  std::mt19937 rng(53);
  int met = 0;
  for (int round = 0; round < 150; ++round) {
    auto [xy, p, best] = random_patch(rng, 6);
    ASSERT_TRUE(best.solved);
    for (int axis = 0; axis < 3; ++axis) {
      Split sp = slabs_of(p, axis);
      ASSERT_TRUE(sp.slabs);
      ASSERT_EQ(sp.lower, plain_slab_sum(p, axis)) << "round " << round << " axis " << axis;
      expect_parts(p, xy, sp, best, met);
    }
  }
  EXPECT_GT(met, 50);
}

// Rows with a ragged first and last row, each leaving two cells over:
// slabs across the rows meet the fewest, where slabs along them fall
// short.
TEST(Slabs, CarryARaggedBandsShareFromEndToEnd) {
  const int W = 30, H = 20, first = 17, last = 11;
  std::vector<Cell> xy;
  for (int x = W - first; x < W; ++x) xy.push_back({x, 0});
  for (int y = 1; y <= H; ++y)
    for (int x = 0; x < W; ++x) xy.push_back({x, y});
  for (int x = 0; x < last; ++x) xy.push_back({x, H + 1});
  Plain p = plain_of(xy);
  ExactResult best = exact_cover(xy, {.group_steps = 1u << 30});
  ASSERT_TRUE(best.solved);
  int64_t fewest = int64_t(best.positions.size());
  EXPECT_EQ(slabs_of(p, 0).lower, fewest);
  EXPECT_LT(slabs_of(p, 1).lower, fewest);
}

TEST(Slabs, RefusedBelowTheTargetOrPastTheWork) {
  std::vector<Cell> xy;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 6; ++y) xy.push_back({x, y});
  Plain p = plain_of(xy);
  ASSERT_EQ(slabs_of(p, 0).lower, 18);
  EXPECT_EQ(slabs_of(p, 0, 19).lower, -1);  // above every run's colour classes
  EXPECT_EQ(slabs_of(p, 0, 18, 100).lower, -1);
}

// A rest not counted within its steps leaves no bound.
TEST(Split, ARestNotCountedGivesNoBound) {
  std::vector<Cell> xy;
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 4; ++y) xy.push_back({x, y});
  Plain p = plain_of(xy);
  CountRest none = [](const std::vector<int32_t>&, const std::vector<int32_t>&, uint64_t, uint64_t&) { return -1; };
  Split sp = split_of(int32_t(p.cells.size()), p.tri, p.first, p.list, p.order, p.packed, 1, none, 1000);
  EXPECT_EQ(sp.lower, -1);
}

// The counts per part after random changes and their undoing: deletions
// as the states have them, a part with more than its fewest refused, and
// one with exactly its fewest naming its open cells.
TEST(Split, CountsFollowTheStates) {
  std::mt19937 rng(47);
  for (int round = 0; round < 100; ++round) {
    std::vector<Cell> xy = random_cells(rng, 30 + rng() % 30, {8, 8, 0, 0});
    Plain p = plain_of(xy);
    Split sp = split_at(p, int(rng() % 3));
    SplitCount sc = split_count(sp);
    std::vector<CellState> status(p.cells.size(), CellState::kOpen);
    std::vector<int32_t> trail, full;
    for (int step = 0; step < 200; ++step) {
      if (!trail.empty() && rng() % 3 == 0) {
        int32_t v = trail.back();
        trail.pop_back();
        split_change(sc, v, status[size_t(v)], CellState::kOpen, status, full);
        status[size_t(v)] = CellState::kOpen;
      } else {
        int32_t v = int32_t(rng() % p.cells.size());
        if (status[size_t(v)] != CellState::kOpen) continue;
        CellState st = rng() % 2 == 0 ? CellState::kKept : CellState::kDeleted;
        status[size_t(v)] = st;
        full.clear();
        bool fits = split_change(sc, v, CellState::kOpen, st, status, full);
        trail.push_back(v);
        size_t q = size_t(sp.part[size_t(v)]);
        int32_t dels = 0;
        for (int32_t k = sp.first[q]; k < sp.first[q + 1]; ++k) dels += status[size_t(sp.cells[size_t(k)])] == CellState::kDeleted;
        ASSERT_EQ(sc.dels[q], dels);
        if (st == CellState::kDeleted) {
          ASSERT_EQ(fits, dels <= sp.fewest[q]);
          std::vector<int32_t> open;
          if (dels == sp.fewest[q])
            for (int32_t k = sp.first[q]; k < sp.first[q + 1]; ++k)
              if (status[size_t(sp.cells[size_t(k)])] == CellState::kOpen) open.push_back(sp.cells[size_t(k)]);
          ASSERT_EQ(full, open);
        }
      }
    }
  }
}

}  // namespace
