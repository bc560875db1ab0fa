#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <set>

#include "lattice/buckets.h"
#include "lattice/cell.h"
#include "lattice/cellset.h"
#include "lattice/triangle.h"
#include "lattice/sort.h"
#include "lattice/walk.h"
#include "tests/cells.h"

using namespace tri;

namespace {

Cell step(Cell p, int d) {
  Cell q;
  EXPECT_TRUE(around(p, d, q));
  return q;
}

TEST(Lattice, DirectionsInOrderAndOpposite) {
  const Cell want[6] = {{-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};
  for (int d = 0; d < 6; ++d) {
    EXPECT_EQ(step({0, 0}, d), want[d]);
    Cell p{7, -3};
    EXPECT_EQ(step(step(p, d), (d + 3) % 6), p);
  }
}

TEST(Lattice, StepsOffTheRangeLeadNowhere) {
  Cell q;
  EXPECT_FALSE(around({INT_MAX, 0}, 3, q));
  EXPECT_FALSE(around({INT_MAX, 0}, 2, q));
  EXPECT_FALSE(around({INT_MIN, 5}, 0, q));
  EXPECT_FALSE(around({0, INT_MIN}, 1, q));
  EXPECT_FALSE(around({0, INT_MAX}, 4, q));
  EXPECT_TRUE(around({INT_MAX, 0}, 0, q));
  EXPECT_EQ(q, (Cell{INT_MAX - 1, 0}));
}

TEST(Lattice, ColorClasses) {
  struct Row { Cell c; int k; } rows[] = {
      {{0, 0}, 0}, {{1, 0}, 2}, {{0, 1}, 1}, {{2, 0}, 1}, {{-1, 1}, 2}, {{5, -4}, 0},
      {{3, 1}, 1}, {{0, -1}, 2}, {{-4, -6}, 1},
      // y - x beyond 32 bits: the true residue, not the wrapped one.
      {{-1, INT_MAX}, 2}, {{0, INT_MAX}, 1}, {{INT_MAX, INT_MIN}, 0}, {{INT_MIN, INT_MAX}, 0}, {{INT_MIN, 0}, 2}};
  for (auto r : rows) EXPECT_EQ(color_class(r.c), r.k) << r.c.x << " " << r.c.y;
}

TEST(Lattice, NeighboursNeverShareAClass) {
  std::mt19937 rng(5);
  const int32_t edges[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
  for (int i = 0; i < 2000; ++i) {
    Cell p{edges[rng() % 7], edges[rng() % 7]};
    if (i % 2) {
      p = {int32_t(rng()), int32_t(rng())};
    }
    for (int d = 0; d < 6; ++d) {
      Cell q;
      if (around(p, d, q)) {
        EXPECT_NE(color_class(p), color_class(q));
      }
    }
  }
}

TEST(Lattice, Hash) {
  phash<int, int> h;
  EXPECT_EQ(h(Cell{1, 2}), 177015u);
  EXPECT_EQ(h(Cell{0, 5}), 5u);
  EXPECT_EQ(h(Cell{-1, 0}), 4294967296u - 177013u);
  EXPECT_EQ(h(std::pair<int, int>{0, -1}), 0xffffffffu);
}

TEST(Lattice, Triangles) {
  auto has = [](std::vector<Cell> cells) {
    CellSet s = make_set(cells);
    bool any = false;
    for (Cell p : cells) any |= in_triangle(around_mask(s, p));
    return any;
  };
  EXPECT_TRUE(has({{0, 0}, {-1, 0}, {0, -1}}));
  EXPECT_TRUE(has({{0, 0}, {1, 0}, {0, 1}}));
  EXPECT_TRUE(has({{0, 0}, {1, -1}, {1, 0}}));
  EXPECT_FALSE(has({{0, 0}, {1, 0}, {2, 0}}));
  // Across the ends of the range nothing is adjacent.
  EXPECT_FALSE(has({{0, INT_MAX}, {0, INT_MIN}, {1, INT_MAX}}));
  EXPECT_TRUE(has({{INT_MAX, INT_MAX}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX - 1}}));
}

TEST(CellSet, RepeatsAndErase) {
  CellSet s = make_set({{0, 0}, {0, 0}, {1, 0}});
  int members = 0;
  for_each_cell(s, [&](Cell) { ++members; });
  EXPECT_EQ(members, 2);
  erase(s, {5, 5});
  EXPECT_TRUE(contains(s, {0, 0}));
  EXPECT_TRUE(contains(s, {1, 0}));
  EXPECT_EQ(rank_cells(s), 2);
}

// The triangle cells kept in place against brute force, on single bitmaps
// whose rows span from part of a word to many words (the rewrite reads
// the row above from a ring of the words it has already replaced), and
// on a table.
TEST(CellSet, KeepsExactlyTheTriangleCells) {
  std::mt19937 rng(13);
  for (int width : {3, 40, 64, 65, 700, 5000})
    for (bool table : {false, true}) {
      if (table && width < 700) continue;  // too few bands for a table
      std::vector<Cell> cells;
      int rows = std::max(3, 6000 / width);
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
          if (rng() % 3) cells.push_back({table ? x / 8 * 1000003 + x % 8 : x, y});  // bands far apart
      CellSet s = make_set(cells);
      ASSERT_EQ(strided(s), !table) << width;
      std::set<Cell> ref(cells.begin(), cells.end());
      keep_triangle_cells(s);
      for (Cell p : ref) {
        bool want = false;
        for (int d = 0; d < 6; ++d) {
          Cell a, b;
          want |= around(p, d, a) && around(p, (d + 1) % 6, b) && ref.count(a) && ref.count(b);
        }
        ASSERT_EQ(contains(s, p), want) << width << (table ? " table " : " bitmap ") << p.x << " " << p.y;
      }
    }
}

// The set against std::set, on dense, scattered and edge-of-range cells.
TEST(CellSet, AgreesWithOrderedSet) {
  std::mt19937 rng(11);
  for (int shape = 0; shape < 4; ++shape) {
    for (int round = 0; round < 30; ++round) {
      auto draw = [&]() -> Cell {
        switch (shape) {
          case 0: return {int32_t(rng() % 20) - 10, int32_t(rng() % 20) - 10};
          case 1: return {int32_t(rng()), int32_t(rng())};
          case 2: return {INT_MAX - int32_t(rng() % 6), INT_MIN + int32_t(rng() % 6)};
          default:
            if (rng() % 2) return Cell{int32_t(rng() % 9), int32_t(rng() % 9)};
            return Cell{INT_MIN + int32_t(rng() % 9), INT_MAX - int32_t(rng() % 9)};
        }
      };
      std::vector<Cell> start(rng() % 200);
      for (Cell& c : start) c = draw();
      CellSet s = make_set(start);
      std::set<Cell> ref(start.begin(), start.end());
      for (int op = 0; op < 300; ++op) {
        Cell c = draw();
        if (rng() % 2) erase(s, c), ref.erase(c);
        ASSERT_EQ(contains(s, c), ref.count(c) == 1);
        Cell p = draw();
        unsigned want = 0;
        for (int d = 0; d < 6; ++d) {
          Cell q;
          if (around(p, d, q) && ref.count(q)) want |= 1u << d;
        }
        ASSERT_EQ(around_mask(s, p), want);
      }
      std::set<Cell> seen;
      for_each_cell(s, [&](Cell c) { seen.insert(c); });
      ASSERT_EQ(seen, ref);
      int32_t d = rank_cells(s);
      ASSERT_EQ(size_t(d), ref.size());
      std::vector<bool> used(static_cast<size_t>(d), false);
      for (Cell c : ref) {
        int32_t k = slot_of(s, c);
        ASSERT_TRUE(k >= 0 && k < d && !used[size_t(k)]);
        used[size_t(k)] = true;
      }
      Cell other = draw();
      ASSERT_EQ(slot_of(s, other) >= 0, ref.count(other) == 1);
    }
  }
}

TEST(CellSet, EmptyAndScatteredSets) {
  CellSet s = make_set({});
  EXPECT_FALSE(contains(s, {0, 0}));
  EXPECT_EQ(around_mask(s, {3, 3}), 0u);
  std::vector<Cell> far;  // far apart: a table
  for (int i = 0; i < 1000; ++i) far.push_back({i * 1000003, -i});
  // As made, and from a size far too small, so that it grows while it is
  // built.
  for (CellSet t : {make_set(far), make_table_set(far, 1)}) {
    EXPECT_FALSE(strided(t));
    for (Cell c : far) EXPECT_TRUE(contains(t, c));
    EXPECT_FALSE(contains(t, {1, 1}));
    EXPECT_EQ(t.tiles, far.size());
  }
}

// A long list built on several threads gives the set built on one, bit for
// bit: a dense one, clusters far apart, and clusters with a cell the
// guess from a sample misses (a thread finds it outside every box).
TEST(CellSet, SameSetOnEveryThreadCount) {
  std::mt19937 rng(17);
  for (int shape = 0; shape < 3; ++shape) {
    std::vector<Cell> cells(3000000);
    for (size_t i = 0; i < cells.size(); ++i) {
      Cell c{int32_t(rng() % 2000), int32_t(rng() % 2000)};
      if (shape > 0 && i % 2) c = {c.x + (1 << 30), c.y - (1 << 30)};
      cells[i] = c;
    }
    if (shape == 2) cells[cells.size() / 2 + 1] = {-(1 << 29), 1 << 29};
    CellSet one = make_set(cells, 1);
    SCOPED_TRACE(shape);
    for (unsigned threads : {2u, 5u}) {
      CellSet many = make_set(cells, threads);
      EXPECT_EQ(many.direct, one.direct);
      EXPECT_EQ(many.boxes.size(), one.boxes.size());
      EXPECT_TRUE(many.words == one.words);
    }
    if (shape == 2) {
      EXPECT_EQ(one.boxes.size(), 3u);
    }
  }
}

// A list's positions grouped by place: long enough to be cut into parts on
// the threads, with repeats (one cell's positions in one group, from
// several parts), one bitmap and far boxes. Every position comes once, in
// the group of its cell's bit with that bit's low bits, ascending within
// a group, and the same groups on every thread count.
TEST(Buckets, EveryPositionOnceInItsPlace) {
  std::mt19937 rng(19);
  for (int shape = 0; shape < 2; ++shape) {
    std::vector<Cell> cells(2500000);
    for (size_t i = 0; i < cells.size(); ++i) {
      Cell c{int32_t(rng() % 1500), int32_t(rng() % 1500)};
      if (shape == 1 && i % 3 == 0) c = {c.x - (1 << 30), c.y + (1 << 30)};
      cells[i] = c;
    }
    CellSet set = make_set(cells, 4);
    ASSERT_TRUE(strided(set));
    ASSERT_EQ(set.direct, shape == 0);
    ASSERT_TRUE(scattered(set, cells));
    SCOPED_TRACE(shape);
    Buckets one = bucket_positions(set, cells, 1);
    ASSERT_GT(bucket_count(one), 20u);
    std::vector<char> met(cells.size(), 0);
    for (size_t k = 0; k < bucket_count(one); ++k) {
      size_t last = 0;
      each_in_buckets(one, k, k + 1, [&](size_t p, size_t b) {
        ASSERT_LT(p, cells.size());
        ASSERT_FALSE(met[p]) << p;
        met[p] = 1;
        ASSERT_EQ(b, bit_index(set, cells[p])) << p;
        ASSERT_EQ(b >> kBucketShift, k);
        if (p < last) FAIL() << "positions fall in bucket " << k;
        last = p;
      });
    }
    EXPECT_EQ(std::count(met.begin(), met.end(), 1), std::ptrdiff_t(cells.size()));
    for (unsigned threads : {3u, 8u}) {
      Buckets many = bucket_positions(set, cells, threads);
      EXPECT_TRUE(many.first == one.first) << threads;
      EXPECT_TRUE(many.pos == one.pos) << threads;
      EXPECT_TRUE(many.low == one.low) << threads;
    }
  }
  // The set built with the buckets is make_set's, and the buckets come only
  // for a scattered list in a strided set.
  std::vector<Cell> blob = random_cells(rng, 200000, {700, 700, 100, 0});
  std::vector<Cell> sorted = blob;  // by rows, the bitmap's own order
  std::sort(sorted.begin(), sorted.end(), [](Cell a, Cell b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::vector<Cell> sparse;
  for (int i = 0; i < 5000; ++i) sparse.push_back({int32_t(rng() % 2000000), int32_t(rng() % 2000000)});
  // Far boxes, shuffled and in rows, and in rows with a cell far off that
  // the sample from the list misses (the boxes are found again).
  std::vector<Cell> far = far_cells(rng, 300000, {600, 500, 1000, 0}), far_sorted = far;
  std::sort(far_sorted.begin(), far_sorted.end(), [](Cell a, Cell b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::vector<Cell> missed = far_sorted;
  missed.insert(missed.begin() + 1, Cell{INT32_MIN, INT32_MAX});
  for (const std::vector<Cell>* list : {&blob, &sorted, &sparse, &far, &far_sorted, &missed}) {
    Buckets g;
    CellSet built = set_and_buckets(*list, 4, g), plain = make_set(*list, 4);
    EXPECT_EQ(built.direct, plain.direct);
    EXPECT_EQ(built.boxes.size(), plain.boxes.size());
    EXPECT_TRUE(built.words == plain.words);
    EXPECT_EQ(!g.first.empty(), list == &blob || list == &far);
  }
  // A list in the set's own order is not scattered.
  std::vector<Cell> rows;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) rows.push_back({x, y});
  EXPECT_FALSE(scattered(make_set(rows), rows));
}

// A table is sized from an estimate of its tiles: never so small that it
// must grow (which holds two tables at once), never far larger than its
// tiles need, from a few tiles to many, with cells sharing tiles or not.
TEST(CellSet, TableSizedForItsTiles) {
  std::mt19937 rng(11);
  for (size_t n : {20u, 200u, 5000u, 300000u})
    for (int per_tile : {1, 20}) {
      std::vector<Cell> cells;
      for (size_t i = 0; i < n; ++i) {
        Cell corner{int32_t(rng() % 100000000) * 8, int32_t(rng() % 100000000) * 8};
        for (int k = 0; k < per_tile; ++k) cells.push_back({corner.x + int32_t(rng() % 8), corner.y + int32_t(rng() % 8)});
      }
      std::shuffle(cells.begin(), cells.end(), rng);
      CellSet t = make_set(cells);
      ASSERT_FALSE(strided(t));
      SCOPED_TRACE(std::to_string(n) + " tiles of " + std::to_string(per_tile));
      EXPECT_EQ(t.tiles, n);
      EXPECT_LE(8 * t.tiles, 7 * t.cap);
      EXPECT_LE(t.cap, std::max<size_t>(16, 2 * t.tiles));
    }
}

// The walks against brute force over every cell and direction, on dense
// sets (bitmaps), scattered ones (tables) and sets at the edge of the range.
TEST(Walk, EveryMemberAndEveryTriangleOnce) {
  std::mt19937 rng(5);
  for (int shape = 0; shape < 3; ++shape) {
    for (int round = 0; round < 40; ++round) {
      std::vector<Cell> xy(rng() % 120);
      for (Cell& c : xy) {
        c = {int32_t(rng() % 9), int32_t(rng() % 9)};
        if (shape == 1) c = {c.x * 9973 % 8 + int32_t(rng() % 4) * 1000003, c.y};
        if (shape == 2) c = {INT_MAX - c.x, INT_MIN + c.y};
      }
      CellSet s = make_set(xy);
      std::set<Cell> ref(xy.begin(), xy.end());
      std::set<std::array<Cell, 3>> want;
      for (Cell p : ref)
        for (int d = 0; d < 6; ++d) {
          Cell a, b;
          if (around(p, d, a) && around(p, (d + 1) % 6, b) && ref.count(a) && ref.count(b)) {
            std::array<Cell, 3> t{p, a, b};
            std::sort(t.begin(), t.end());
            want.insert(t);
          }
        }
      std::multiset<std::array<Cell, 3>> plain, slotted;
      for_each_triangle(s, [&](Cell p, int d) {
        std::array<Cell, 3> t = corners(p, d);
        std::sort(t.begin(), t.end());
        plain.insert(t);
      });
      ASSERT_EQ(count_triangles(s), want.size());
      ASSERT_EQ(has_triangle(s), !want.empty());
      ASSERT_EQ(member_count(s), ref.size());
      rank_cells(s);
      std::vector<Cell> by_slot(ref.size());
      size_t members = 0;
      for_each_member(s, [&](Cell c, size_t slot) {
        ASSERT_EQ(int32_t(slot), slot_of(s, c));
        by_slot[slot] = c, ++members;
      });
      ASSERT_EQ(members, ref.size());
      for_each_triangle_slots(s, [&](Cell p, int d, size_t a, size_t b, size_t c) {
        std::array<Cell, 3> t = corners(p, d);
        ASSERT_EQ(t, (std::array<Cell, 3>{by_slot[a], by_slot[b], by_slot[c]}));
        std::sort(t.begin(), t.end());
        slotted.insert(t);
      });
      ASSERT_EQ(plain, (std::multiset<std::array<Cell, 3>>(want.begin(), want.end())));
      ASSERT_EQ(slotted, plain);
    }
  }
}

TEST(Walk, ListsKeepTheirItemsInOrder) {
  std::mt19937 rng(9);
  for (size_t lists : {0u, 1u, 7u, 300u}) {
    std::vector<std::pair<size_t, int32_t>> pairs(lists ? rng() % 1000 : 0);
    for (auto& [k, v] : pairs) k = rng() % lists, v = int32_t(rng());
    Lists<> l = make_lists(lists, [&](auto&& put) {
      for (auto [k, v] : pairs) put(k, v);
    });
    std::vector<std::vector<int32_t>> want(lists);
    for (auto [k, v] : pairs) want[k].push_back(v);
    ASSERT_EQ(l.first.size(), lists + 1);
    for (size_t k = 0; k < lists; ++k)
      ASSERT_EQ((std::vector<int32_t>(l.items.begin() + l.first[k], l.items.begin() + l.first[k + 1])), want[k]);
  }
  Lists<> t = triangles_of_cells(4, {{0, 1, 2}, {1, 2, 3}});
  EXPECT_EQ(t.first, (std::vector<int32_t>{0, 1, 3, 5, 6}));
  EXPECT_EQ(t.items, (std::vector<int32_t>{0, 0, 1, 0, 1, 1}));
}

// Clustered sets of every kind the layouts tell apart, against std::set:
// far-apart blobs large enough to be guessed from a sample, one with a cell
// the sample skips, near blobs that share a box, blobs on the edges of
// the range, and too many blobs for boxes. Lookups, neighbour words (from
// the cell and from its bit), the triangle cells and the members by bit.
TEST(CellSet, ClustersAgreeWithOrderedSet) {
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, int64_t>> centres;
    int radius;
    bool outlier;
    bool boxes;  // the layout expected: boxes, or else a table
  };
  const int64_t lo = INT32_MIN, hi = INT32_MAX;
  const Case cases[] = {
      {"four corners", {{hi, hi}, {lo, lo}, {hi, lo}, {lo, hi}}, 260, false, true},
      {"a cell the sample skips", {{0, 0}, {1 << 30, -(1 << 30)}}, 250, true, true},
      {"near blobs in one box", {{0, 0}, {700, 0}, {1 << 30, 5}}, 200, false, true},
      {"edges of the range", {{hi, 0}, {lo, 0}, {0, hi}}, 250, false, true},
      {"too many for boxes", {}, 12, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<int64_t, int64_t>> centres = c.centres;
    if (centres.empty())
      for (int64_t k = 0; k < 40; ++k) centres.push_back({k * 50000000 - (int64_t{1} << 30), (k % 7) * 90000000});
    std::mt19937 rng(5);
    std::vector<Cell> cells;
    for (auto [cx, cy] : centres)
      for (int64_t dy = -c.radius; dy <= c.radius; ++dy)
        for (int64_t dx = -c.radius; dx <= c.radius; ++dx) {
          int64_t x = cx + dx, y = cy + dy;
          if (x < lo || x > hi || y < lo || y > hi || rng() % 10 < 4) continue;
          cells.push_back({int32_t(x), int32_t(y)});
        }
    std::shuffle(cells.begin(), cells.end(), rng);
    // Far from both blobs, at a position the sample (every few cells from
    // the first) passes over.
    if (c.outlier) cells.insert(cells.begin() + 1, Cell{555555555, 444444444});
    CellSet s = make_set(cells);
    EXPECT_FALSE(s.direct);
    EXPECT_EQ(strided(s), c.boxes);
    std::set<Cell> ref(cells.begin(), cells.end());
    auto want_mask = [&](Cell p) {
      unsigned m = 0;
      for (int d = 0; d < 6; ++d) {
        Cell q;
        if (around(p, d, q) && ref.count(q)) m |= 1u << d;
      }
      return m;
    };
    for (size_t i = 0; i < cells.size(); i += 97) {
      Cell p = cells[i];
      ASSERT_TRUE(contains(s, p));
      ASSERT_EQ(around_mask(s, p), want_mask(p));
      ASSERT_EQ(around_mask_at(s, bit_index(s, p)), want_mask(p));
      ASSERT_EQ(cell_at(s, bit_index(s, p)), p);
      Cell q{p.x, int32_t(std::clamp<int64_t>(int64_t(p.y) + int64_t(rng() % 5) - 2, lo, hi))};
      ASSERT_EQ(contains(s, q), ref.count(q) == 1);
      ASSERT_EQ(around_mask(s, q), want_mask(q));
    }
    EXPECT_FALSE(contains(s, {123456789, -987654321}));
    std::vector<Cell> seen;
    for_each_cell(s, [&](Cell p) { seen.push_back(p); });
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen, std::vector<Cell>(ref.begin(), ref.end()));
    CellSet t = s;
    keep_triangle_cells(t);
    for (Cell p : ref) ASSERT_EQ(contains(t, p), in_triangle(want_mask(p)));
  }
}

// The coarse squares that pick a cell's box, and the box of the cell
// before, against the plain scan of every box, on random clusters: at the 32-bit ends, near enough to share
// a square, and one box over most of the span. Every member, its
// neighbours, cells just outside the boxes and the range's corners find
// the same bit, the same inner bit and, for members, the same row and
// column.
TEST(CellSet, BoxPicksAgreeWithScan) {
  const int64_t lo = INT32_MIN, hi = INT32_MAX;
  std::mt19937 rng(23);
  int shared = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<Cell> cells;
    int blobs = 2 + int(rng() % 5);
    for (int k = 0; k < blobs; ++k) {
      int64_t cx, cy;
      switch (rng() % 3) {
        case 0: cx = rng() % 2 ? lo : hi, cy = rng() % 2 ? lo : hi; break;  // a corner
        case 1: cx = int64_t(rng() % 4000), cy = int64_t(rng() % 4000); break;  // near the others
        default: cx = int64_t(int32_t(rng())), cy = int64_t(int32_t(rng()));
      }
      int r = 3 + int(rng() % 30);
      for (int64_t dy = -r; dy <= r; ++dy)
        for (int64_t dx = -r; dx <= r; ++dx) {
          int64_t x = cx + dx, y = cy + dy;
          if (x < lo || x > hi || y < lo || y > hi || rng() % 3 == 0) continue;
          cells.push_back({int32_t(x), int32_t(y)});
          if (rng() % 8 == 0) cells.push_back(cells.back());  // a repeat
        }
    }
    std::shuffle(cells.begin(), cells.end(), rng);
    CellSet s = make_set(cells);
    if (s.direct || s.boxes.empty()) continue;
    shared += std::count(s.pick.begin(), s.pick.end(), kManyBoxes) > 0;
    auto plain_inner = [&](Cell p) {
      for (const Box& k : s.boxes) {
        uint64_t ix = uint64_t(p.x - k.x0), iy = uint64_t(p.y - k.y0);
        if (ix - 1 < k.cols - 2 && iy - 1 < k.rows - 2) return k.first + size_t(iy * s.stride + ix);
      }
      return kNone;
    };
    std::vector<Cell> probes = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX},
                                {INT32_MAX, INT32_MIN}, {0, 0}};
    for (const Box& k : s.boxes)
      for (int64_t dx : {int64_t(-1), int64_t(0), int64_t(k.cols) - 1, int64_t(k.cols)})
        for (int64_t dy : {int64_t(-1), int64_t(0), int64_t(k.rows) - 1, int64_t(k.rows)}) {
          int64_t x = k.x0 + dx, y = k.y0 + dy;
          if (x >= lo && x <= hi && y >= lo && y <= hi) probes.push_back({int32_t(x), int32_t(y)});
        }
    for (Cell c : cells) {
      probes.push_back(c);
      for (int d = 0; d < 6; ++d) {
        Cell q;
        if (around(c, d, q)) probes.push_back(q);
      }
    }
    size_t hint = 0;  // carried from probe to probe, as along a list
    for (Cell p : probes) {
      ASSERT_EQ(box_bit(s, p), box_bit_scan(s, p)) << p.x << " " << p.y;
      ASSERT_EQ(bit_near(s, p, hint), box_bit_scan(s, p)) << p.x << " " << p.y;
      ASSERT_EQ(inner_bit(s, p), plain_inner(p)) << p.x << " " << p.y;
    }
    for (Cell c : cells) {
      size_t row, col, b = box_bit_scan(s, c);
      grid_of(s, c, row, col);
      ASSERT_EQ(row * size_t(s.stride) + col, b);
      ASSERT_EQ(grid_cell(s, row, col), c);
    }
  }
  EXPECT_GT(shared, 0);  // the scan behind a shared square was taken
}

TEST(SortCells, MatchesStdSort) {
  std::mt19937 rng(3);
  for (size_t n : {0u, 1u, 100u, 5000u, 70000u}) {
    std::vector<Cell> a(n);
    for (Cell& c : a) c = rng() % 2 ? Cell{int32_t(rng()), int32_t(rng())} : Cell{int32_t(rng() % 50) - 25, int32_t(rng() % 3)};
    std::vector<Cell> b = a;
    sort_cells(a);
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
  }
}

}  // namespace
