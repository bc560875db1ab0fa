// The triangle cover against a plainly literal form: ordered maps for the
// numbering, hash sets for the incidence, ordered sets whose comparator reads
// the live counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <unordered_set>

#include "cover/cover.h"
#include "tests/cells.h"

using namespace tri;

namespace {

struct LiteralIncidence {
  std::vector<Cell> cell_of;
  std::vector<std::unordered_set<int>> tri_cells, cell_tris;
};

LiteralIncidence literal_build(const std::vector<Cell>& cells) {
  LiteralIncidence inc;
  std::set<Cell> set(cells.begin(), cells.end());
  std::map<std::pair<Cell, bool>, int> tri_ids;
  std::map<Cell, int> cell_ids;
  auto tri_id = [&](Cell p, bool f) {
    auto [it, fresh] = tri_ids.try_emplace({p, f}, int(tri_ids.size()));
    if (fresh) inc.tri_cells.emplace_back();
    return it->second;
  };
  auto cell_id = [&](Cell c) {
    auto [it, fresh] = cell_ids.try_emplace(c, int(cell_ids.size()));
    if (fresh) inc.cell_of.push_back(c), inc.cell_tris.emplace_back();
    return it->second;
  };
  auto link = [&](int t, int c) {
    inc.tri_cells[size_t(t)].insert(c);
    inc.cell_tris[size_t(c)].insert(t);
  };
  auto has = [&](Cell p, int d, Cell& q) { return around(p, d, q) && set.count(q); };
  for (Cell p : cells) {
    Cell a, b;
    if (has(p, 0, a) && has(p, 1, b)) {
      int t = tri_id(p, false);
      int i0 = cell_id(p), i1 = cell_id(a), i2 = cell_id(b);
      link(t, i0), link(t, i1), link(t, i2);
    }
    if (has(p, 3, a) && has(p, 4, b)) {
      int t = tri_id(p, true);
      int i0 = cell_id(p), i1 = cell_id(a), i2 = cell_id(b);
      link(t, i0), link(t, i1), link(t, i2);
    }
  }
  return inc;
}

std::vector<Cell> literal_cover(LiteralIncidence inc, bool by_class) {
  auto by_live_count = [&](int a, int b) {
    size_t ca = inc.cell_tris[size_t(a)].size(), cb = inc.cell_tris[size_t(b)].size();
    return ca != cb ? ca > cb : a < b;
  };
  using Ranked = std::set<int, decltype(by_live_count)>;
  std::vector<Ranked> ranked(3, Ranked(by_live_count));
  auto group = [&](int c) { return by_class ? color_class(inc.cell_of[size_t(c)]) : 0; };
  for (int c = 0; c < int(inc.cell_of.size()); ++c) ranked[size_t(group(c))].insert(c);
  std::vector<bool> dead(inc.tri_cells.size());
  size_t killed = 0;
  std::vector<Cell> removed;
  while (killed < inc.tri_cells.size()) {
    size_t s = 0;
    if (by_class) {
      std::vector<std::pair<size_t, int>> scores;
      for (int k = 0; k < 3; ++k)
        scores.push_back({ranked[size_t(k)].empty() ? 0 : inc.cell_tris[size_t(*ranked[size_t(k)].begin())].size(), k});
      std::sort(scores.begin(), scores.end());
      s = size_t(scores.back().second);
    }
    int r = *ranked[s].begin();
    ranked[s].erase(ranked[s].begin());
    removed.push_back(inc.cell_of[size_t(r)]);
    for (int t : inc.cell_tris[size_t(r)]) {
      if (!dead[size_t(t)]) ++killed, dead[size_t(t)] = true;
      for (int c : inc.tri_cells[size_t(t)]) {
        if (c == r) continue;
        Ranked& set = ranked[size_t(group(c))];
        set.erase(c);
        inc.cell_tris[size_t(c)].erase(t);
        set.insert(c);
      }
    }
  }
  return removed;
}

std::vector<Cell> random_instance(std::mt19937& rng, int shape) {
  const Patch shapes[] = {{6, 6, 4, 0}, {12, 12, 4, 0}, {40, 3, 4, 0}, {5, 5, 4, 1}};  // dense, patchy, band, corner
  return random_cells(rng, 1 + rng() % 60, shapes[shape]);
}

// The same cells in the orders a list comes in: as drawn (shuffled), by
// rows, by columns, and backwards.
std::vector<std::vector<Cell>> orders(std::vector<Cell> cells) {
  std::vector<std::vector<Cell>> out{cells};
  std::sort(cells.begin(), cells.end(), [](Cell a, Cell b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
  out.push_back(cells);
  std::sort(cells.begin(), cells.end());
  out.push_back(cells);
  std::reverse(cells.begin(), cells.end());
  out.push_back(cells);
  return out;
}

TEST(Cover, BothRulesMatchTheLiteralLoop) {
  std::mt19937 rng(41);
  for (int round = 0; round < 1000; ++round) {
    for (const std::vector<Cell>& cells : orders(random_instance(rng, round % 4))) {
      LiteralIncidence lit = literal_build(cells);
      for (bool by_class : {false, true}) {
        Incidence inc = build_incidence(cells);
        ASSERT_EQ(numbered(inc), lit.cell_of);
        ASSERT_EQ(inc.triangles, lit.tri_cells.size());
        ASSERT_EQ(run_cover(inc, cells, by_class), literal_cover(lit, by_class)) << by_class;
      }
    }
  }
}

// Larger lists than above, in every order, so that the numbering by least
// key meets long runs of repeats, many anchors per word, long chains of
// cells that wait on earlier ones and both layouts of the cell set (dense
// patches as a bitmap, sparse ones as a table).
TEST(Cover, LargeListsMatchTheLiteralLoop) {
  std::mt19937 rng(43);
  const Patch shapes[] = {{60, 60, 400, 0}, {200, 20, 50, 3}, {3000, 3000, 100, 2}, {90, 90, 2000, 0}, {40, 40, 0, 0}};
  for (int round = 0; round < 20; ++round) {
    const Patch& shape = shapes[round % 5];
    size_t n = size_t(shape.w) * size_t(std::min(shape.h, 60)) / 2 + rng() % 500;
    if (round % 5 == 4) n = 40 * 40 * 4;  // nearly every cell: counts of 6 side by side
    for (const std::vector<Cell>& cells : orders(random_cells(rng, n, shape))) {
      LiteralIncidence lit = literal_build(cells);
      Incidence inc = build_incidence(cells);
      std::vector<Cell> ids = numbered(inc);
      ASSERT_EQ(ids, lit.cell_of) << round;
      ASSERT_EQ(inc.triangles, lit.tri_cells.size());
      for (size_t c = 0; c < ids.size(); ++c) {
        size_t sp = size_t(slot_of(inc.set, ids[c]));
        ASSERT_EQ(size_t(__builtin_popcount(inc.live[sp])), lit.cell_tris[c].size());
        ASSERT_EQ(inc.tag[sp], lit.cell_tris[c].size() * 4 + size_t(color_class(ids[c])));
      }
      for (bool by_class : {false, true}) {
        Incidence again = build_incidence(cells, by_class ? 4 : 1);  // with and without a helper
        ASSERT_EQ(run_cover(again, cells, by_class), literal_cover(lit, by_class)) << round << " " << by_class;
      }
    }
  }
}

// Patches far apart, each a bitmap of its own in one array: the slots
// beside a slot and the rows above and below cross from box to box, and
// the parts on the threads start inside any box.
TEST(Cover, FarPatchesMatchTheLiteralLoop) {
  std::mt19937 rng(47);
  const Patch shapes[] = {{6, 6, 4, 0}, {30, 30, 200, 0}, {120, 8, 20, 0}};
  for (int round = 0; round < 60; ++round) {
    const Patch& shape = shapes[round % 3];
    size_t n = size_t(shape.w * shape.h) * (2 + rng() % 6) / 4;
    for (const std::vector<Cell>& cells : orders(far_cells(rng, n, shape))) {
      LiteralIncidence lit = literal_build(cells);
      for (unsigned threads : {1u, 4u}) {
        Incidence inc = build_incidence(cells, threads);
        ASSERT_TRUE(!inc.set.direct && strided(inc.set)) << round;
        ASSERT_EQ(numbered(inc), lit.cell_of) << round;
        ASSERT_EQ(inc.triangles, lit.tri_cells.size());
        bool by_class = threads == 4;
        ASSERT_EQ(run_cover(inc, cells, by_class), literal_cover(lit, by_class)) << round << " " << by_class;
        Incidence again = build_incidence(cells, threads);
        ASSERT_EQ(run_cover(again, cells, !by_class), literal_cover(lit, !by_class)) << round << " " << !by_class;
      }
    }
  }
}

// The class rule's phases in parts on the threads: lists large enough to
// be cut, dense and patchy, bitmaps and far boxes, in every order, for
// thread counts whose parts end anywhere in a row; the cells a row from a
// part's end are lowered by two parts.
TEST(Cover, ClassRuleInPartsMatchesTheLiteralLoop) {
  std::mt19937 rng(53);
  const Patch shapes[] = {{60, 60, 0, 0}, {200, 30, 300, 0}, {40, 40, 100, 0}};
  for (int round = 0; round < 12; ++round) {
    const Patch& shape = shapes[round % 3];
    size_t n = size_t(shape.w * shape.h) * (3 + rng() % 2) / 4;
    std::vector<Cell> drawn = round % 4 == 3 ? far_cells(rng, n, shape) : random_cells(rng, n, shape);
    for (const std::vector<Cell>& cells : orders(drawn)) {
      LiteralIncidence lit = literal_build(cells);
      std::vector<Cell> want = literal_cover(lit, true);
      for (unsigned threads : {2u, 3u, 7u}) {
        Incidence inc = build_incidence(cells, threads);
        ASSERT_EQ(run_cover(inc, cells, true, nullptr, threads), want) << round << " " << threads;
      }
    }
  }
}

// Lists long enough that the picks are read back in parts on the threads
// (the key bitmap's words cut anywhere), both rules, in two orders.
TEST(Cover, PicksReadBackInPartsMatchTheLiteralLoop) {
  std::mt19937 rng(59);
  std::vector<Cell> drawn = random_cells(rng, 50000, {260, 260, 500, 0});
  std::vector<std::vector<Cell>> lists = orders(drawn);
  for (size_t o : {size_t{0}, size_t{2}}) {
    LiteralIncidence lit = literal_build(lists[o]);
    for (bool by_class : {false, true}) {
      std::vector<Cell> want = literal_cover(lit, by_class);
      for (unsigned threads : {3u, 8u}) {
        Incidence inc = build_incidence(lists[o], threads);
        ASSERT_EQ(run_cover(inc, lists[o], by_class, nullptr, threads), want) << o << " " << by_class << " " << threads;
      }
    }
  }
}

TEST(Cover, Numbering) {
  struct Row {
    std::vector<Cell> in, cell_of;
    uint64_t triangles;
  } rows[] = {
      {{}, {}, 0},
      {{{0, 0}}, {}, 0},
      {{{0, -1}, {-1, 0}, {0, 0}}, {{0, 0}, {-1, 0}, {0, -1}}, 1},
      {{{0, 0}, {-1, 0}, {0, -1}, {-1, 1}}, {{0, 0}, {-1, 0}, {0, -1}, {-1, 1}}, 2},
      {{{-1, 1}, {0, -1}, {-1, 0}, {0, 0}}, {{-1, 0}, {0, 0}, {-1, 1}, {0, -1}}, 2},
      {{{0, 0}, {-1, 0}, {0, -1}, {0, 0}}, {{0, 0}, {-1, 0}, {0, -1}}, 1},
      {{{0, 0}, {-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}}, {}, 6},
  };
  for (const Row& r : rows) {
    Incidence inc = build_incidence(r.in);
    if (!r.cell_of.empty() || r.triangles == 0) {
      EXPECT_EQ(numbered(inc), r.cell_of);
    }
    EXPECT_EQ(inc.triangles, r.triangles);
  }
  // The hexagon: the centre lies in all six triangles, every neighbour in two.
  Incidence hex = build_incidence(rows[6].in);
  for (Cell c : numbered(hex)) {
    int want = c == Cell{0, 0} ? 6 : 2;
    EXPECT_EQ(__builtin_popcount(hex.live[size_t(slot_of(hex.set, c))]), want);
  }
}

TEST(Cover, Examples) {
  struct Row {
    std::vector<Cell> in, single, by_class;
  } rows[] = {
      {{}, {}, {}},
      {{{0, 0}, {1, 0}, {2, 0}}, {}, {}},
      {{{0, 0}, {-1, 0}, {0, -1}}, {{0, 0}}, {{0, -1}}},
      {{{0, 0}, {-1, 0}, {0, -1}, {-1, 1}}, {{0, 0}}, {{-1, 0}}},
      {{{-1, 1}, {0, -1}, {-1, 0}, {0, 0}}, {{-1, 0}}, {{-1, 0}}},
      {{{0, 0}, {-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}}, {{0, 0}}, {{0, 0}}},
      {{{0, 1}, {0, 0}, {1, 1}, {2, 1}, {-1, 1}, {1, 0}, {2, 0}}, {{0, 1}, {1, 1}}, {{1, 0}, {-1, 1}, {2, 1}}},
  };
  for (const Row& r : rows) {
    Incidence a = build_incidence(r.in), b = build_incidence(r.in);
    EXPECT_EQ(run_cover(a, r.in, false), r.single);
    EXPECT_EQ(run_cover(b, r.in, true), r.by_class);
  }
}

}  // namespace
