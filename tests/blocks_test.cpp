// The block strategy against a plainly literal form (an ordered index map,
// neighbour lists, the recursive search and recursive walks, class lists
// and an ordered chosen set) on small instances, and against the search in
// input order that it replaced on instances of every family, in raster and
// in random order.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>

#include "blocks/colors.h"
#include "lattice/io.h"
#include "tests/blocks_oracle.h"
#include "tests/cells.h"
#include "tests/run.h"

using namespace tri;

namespace {

struct Literal {
  std::vector<Cell> xy;
  std::vector<std::vector<int>> g, ch;
  std::vector<int> up, tin, vis, vis2;
  int t = 0;

  int dfs(int v, int p) {
    vis[size_t(v)] = 1;
    tin[size_t(v)] = up[size_t(v)] = t++;
    for (int u : g[size_t(v)]) {
      if (u == p) continue;
      if (vis[size_t(u)]) {
        up[size_t(v)] = std::min(up[size_t(v)], tin[size_t(u)]);
      } else {
        int r = dfs(u, v);
        up[size_t(v)] = std::min(up[size_t(v)], r);
        ch[size_t(v)].push_back(u);
      }
    }
    return up[size_t(v)];
  }

  void dfs2(int v, std::vector<std::vector<int>>& lists) {
    vis2[size_t(v)] = 1;
    lists[size_t(color_class(xy[size_t(v)]))].push_back(v);
    for (int u : ch[size_t(v)])
      if (up[size_t(u)] <= tin[size_t(v)]) dfs2(u, lists);
  }

  std::vector<Cell> run() {
    size_t n = xy.size();
    std::map<Cell, int> index;
    for (size_t i = 0; i < n; ++i) index[xy[i]] = int(i);
    g.resize(n);
    for (size_t i = 0; i < n; ++i)
      for (int d = 0; d < 6; ++d) {
        Cell q;
        if (!around(xy[i], d, q)) continue;
        auto it = index.find(q);
        if (it != index.end()) g[i].push_back(it->second);
      }
    up.resize(n), tin.resize(n), vis.resize(n), ch.resize(n);
    for (size_t i = 0; i < n; ++i)
      if (!vis[i]) dfs(int(i), -1);
    vis2.resize(n);
    std::set<Cell> chosen;
    for (size_t i = 0; i < n; ++i) {
      if (vis2[i]) continue;
      std::vector<std::vector<int>> lists(3);
      dfs2(int(i), lists);
      if (lists[1].size() < lists[0].size()) std::swap(lists[0], lists[1]);
      if (lists[2].size() < lists[0].size()) std::swap(lists[0], lists[2]);
      for (int L : lists[0]) chosen.insert(xy[size_t(L)]);
    }
    return {chosen.begin(), chosen.end()};
  }
};

std::vector<Cell> random_cells(std::mt19937& rng) {
  int span = 2 + int(rng() % 7);
  return tri::random_cells(rng, rng() % 40, {span, span});
}

// ch as the search in input order gives it: the cells whose parent is v,
// by entry.
std::vector<std::vector<int>> children(const oracle::Blocks& b) {
  std::vector<std::vector<int>> ch(b.par.size());
  std::vector<int> by_tin(b.par.size());
  for (size_t v = 0; v < b.par.size(); ++v) by_tin[size_t(b.tin[v])] = int(v);
  for (int v : by_tin)
    if (b.par[size_t(v)] >= 0) ch[size_t(b.par[size_t(v)])].push_back(v);
  return ch;
}

// The literal search as the bitmap-order search records it: the last
// copies in order of entry, and for each the entry of its parent when the
// two share a block, -1 when it tops one.
struct Record {
  std::vector<int32_t> idx, par;
  friend bool operator==(const Record&, const Record&) = default;
};

Record literal_record(const Literal& lit) {
  size_t n = lit.xy.size();
  std::map<Cell, int> last;
  for (size_t i = 0; i < n; ++i) last[lit.xy[i]] = int(i);
  std::vector<int> by_tin(n), parent(n, -1), entry(n, -1);
  for (size_t v = 0; v < n; ++v) by_tin[size_t(lit.tin[v])] = int(v);
  for (size_t v = 0; v < n; ++v)
    for (int u : lit.ch[v]) parent[size_t(u)] = int(v);
  Record r;
  for (int v : by_tin) {
    if (last[lit.xy[size_t(v)]] != v) continue;
    entry[size_t(v)] = int(r.idx.size());
    int p = parent[size_t(v)];
    bool top = p < 0 || lit.up[size_t(v)] > lit.tin[size_t(p)];
    r.idx.push_back(v);
    r.par.push_back(top ? -1 : entry[size_t(p)]);
  }
  return r;
}

Record record(const BlockSearch& s) {
  Record r{{}, {s.par.begin(), s.par.end()}};
  for (size_t e = 0; e < s.bit.size(); ++e) r.idx.push_back(s.pos[rank_at(s.set, bit_of(s, e))]);
  return r;
}

TEST(Blocks, SearchMatchesRecursiveForm) {
  std::mt19937 rng(17);
  for (int round = 0; round < 3000; ++round) {
    std::vector<Cell> xy = random_cells(rng);
    Literal lit;
    lit.xy = xy;
    std::vector<Cell> want = lit.run();
    oracle::Blocks b = oracle::number_cells(xy);
    oracle::dfs(b);
    ASSERT_EQ(b.tin, lit.tin);
    ASSERT_EQ(b.up, lit.up);
    ASSERT_EQ(children(b), lit.ch);
    ASSERT_EQ(oracle::dfs2(b), want);
    BlockSearch s = block_search(xy);
    ASSERT_EQ(record(s), literal_record(lit));
    ASSERT_EQ(block_walks(s), want);
    ASSERT_EQ(colors(xy), want);
  }
}

// Wider patches, dense and sparse, with repeats: deep trees whose tree
// edges have many non-tree edges across them, so the bridges rest on
// counts that cancel over long stretches of the search.
TEST(Blocks, SearchMatchesRecursiveFormOnWidePatches) {
  std::mt19937 rng(29);
  for (int round = 0; round < 200; ++round) {
    int w = 5 + int(rng() % 60), h = 5 + int(rng() % 60);
    size_t n = size_t(w) * size_t(h) * (1 + rng() % 8) / 8;
    Literal lit;
    lit.xy = tri::random_cells(rng, n, {w, h, round % 2 ? n / 4 : 0, 0});
    std::vector<Cell> want = lit.run();
    BlockSearch s = block_search(lit.xy);
    ASSERT_EQ(record(s), literal_record(lit)) << round;
    ASSERT_EQ(block_walks(s), want) << round;
    ASSERT_EQ(colors(lit.xy, 4), want) << round;  // with a helper fetching pages
  }
}

// Patches far apart, each a bitmap of its own in one array: the
// neighbours are found by their offset in every box.
TEST(Blocks, SearchMatchesRecursiveFormOnFarPatches) {
  std::mt19937 rng(31);
  for (int round = 0; round < 200; ++round) {
    int w = 3 + int(rng() % 40), h = 3 + int(rng() % 40);
    size_t n = size_t(w) * size_t(h) * (1 + rng() % 8) / 4;
    Literal lit;
    lit.xy = tri::far_cells(rng, n, {w, h, round % 2 ? n / 4 : 0, 0});
    std::vector<Cell> want = lit.run();
    BlockSearch s = block_search(lit.xy);
    ASSERT_TRUE(!s.set.direct && strided(s.set)) << round;
    ASSERT_EQ(record(s), literal_record(lit)) << round;
    ASSERT_EQ(block_walks(s), want) << round;
    ASSERT_EQ(colors(lit.xy, 4), want) << round;
  }
}

// Patches far apart in y whose columns overlap in part, with different
// widths, and one more far off in x: the removals of the boxes, placed
// column by column on the threads, come in one ascending list.
TEST(Blocks, BoxesSharingSomeColumnsGiveOneAscendingList) {
  std::mt19937 rng(41);
  for (int round = 0; round < 60; ++round) {
    std::vector<Cell> xy;
    int patches = 2 + round % 3;
    for (int k = 0; k < patches; ++k) {
      int w = 2 + int(rng() % 90), h = 2 + int(rng() % 30);
      int64_t x0 = k == 3 ? int64_t(1) << 30 : int64_t(rng() % 60) - 30;
      int64_t y0 = k == 0 ? INT32_MIN : k == 1 ? INT32_MAX - h + 1 : int64_t(k) << 28;
      for (Cell c : tri::random_cells(rng, size_t(w * h) * 3 / 4, {w, h, 5, 0}))
        xy.push_back({int32_t(x0 + c.x), int32_t(y0 + c.y)});
    }
    if (round % 2) std::shuffle(xy.begin(), xy.end(), rng);
    std::vector<Cell> want = oracle::colors(xy);
    ASSERT_TRUE(std::is_sorted(want.begin(), want.end()));
    for (unsigned threads : {1u, 2u, 8u}) ASSERT_EQ(colors(xy, threads), want) << round << " " << threads;
  }
}

// Bands one to four rows high whose rows end at every place in a word:
// every cell lies on the edge of the set's bitmap, where a row of
// neighbours is read up to its last byte. Some cells dropped, some
// repeated, in a shuffled order; the same list for every thread count.
TEST(Blocks, BandsAtTheBitmapsEdges) {
  std::mt19937 rng(37);
  for (int w = 26; w <= 40; ++w)
    for (int h = 1; h <= 4; ++h)
      for (int round = 0; round < 4; ++round) {
        Literal lit;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if (round == 0 || rng() % 6) lit.xy.push_back({x - 7, y - 3});
        for (size_t k = 0, n = lit.xy.size(); k < n / 8 * (round % 2); ++k) lit.xy.push_back(lit.xy[rng() % n]);
        if (round > 1) std::shuffle(lit.xy.begin(), lit.xy.end(), rng);
        std::vector<Cell> want = lit.run();
        for (unsigned threads : {1u, 2u, 8u}) ASSERT_EQ(colors(lit.xy, threads), want) << w << "x" << h << " " << round;
      }
}

TEST(Blocks, WalkBelowTheTop) {
  std::vector<Cell> xy = {{-1, 1}, {2, -1}, {1, -1}, {0, 0}, {1, 0}};
  oracle::Blocks b = oracle::number_cells(xy);
  oracle::dfs(b);
  EXPECT_EQ(b.tin, (std::vector<int32_t>{0, 3, 2, 1, 4}));
  EXPECT_EQ(b.up, (std::vector<int32_t>{0, 1, 1, 1, 1}));
  EXPECT_EQ(children(b), (std::vector<std::vector<int>>{{3}, {4}, {1}, {2}, {}}));
  EXPECT_EQ(oracle::dfs2(b), (std::vector<Cell>{{1, -1}, {2, -1}}));
  // Entered 0, 3, 2, 1, 4; the edge 0-3 is a bridge.
  BlockSearch s = block_search(xy);
  EXPECT_EQ(record(s), (Record{{0, 3, 2, 1, 4}, {-1, -1, 1, 2, 3}}));
  EXPECT_EQ(block_walks(s), (std::vector<Cell>{{1, -1}, {2, -1}}));
}

TEST(Blocks, Examples) {
  struct Row {
    std::vector<Cell> in, out;
  } rows[] = {
      {{}, {}},
      {{{0, 0}, {1, -1}, {1, 0}}, {{0, 0}}},
      {{{1, 0}, {0, 0}, {1, -1}}, {{0, 0}}},
      {{{-1, 0}, {0, -1}, {1, -1}, {2, -1}, {2, 0}, {1, 1}, {0, 1}, {-1, 1}}, {{1, 1}, {2, -1}}},
      {{{-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}}, {}},
      {{{0, 0}, {-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}}, {{0, 0}}},
      {{{0, 0}, {1, 0}, {2, 0}}, {}},
      {{{5, 5}}, {}},
      {{{0, 0}, {1, -1}, {0, 0}, {1, 0}, {1, 0}}, {{0, 0}}},
      // Across the ends of the range nothing is adjacent.
      {{{0, INT_MAX}, {0, INT_MIN}, {1, INT_MAX}}, {}},
      {{{-1, INT_MAX}, {0, INT_MAX - 1}, {0, INT_MAX}}, {{0, INT_MAX - 1}}},
  };
  for (const Row& r : rows) EXPECT_EQ(colors(r.in), r.out);
}

TEST(Blocks, NumberingKeepsTheLastOccurrence) {
  std::vector<Cell> xy = {{0, 0}, {1, 0}, {0, 0}};
  oracle::Blocks b = oracle::number_cells(xy);
  std::vector<std::vector<int>> g(3);
  for (int i = 0; i < 3; ++i)
    for (int d = 0; d < 6; ++d)
      if (int u = oracle::neighbour(b, i, d); u >= 0) g[size_t(i)].push_back(u);
  EXPECT_EQ(g, (std::vector<std::vector<int>>{{1}, {2}, {1}}));
  // The first (0, 0) is a root that nothing links back to: it enters (1, 0),
  // which enters the last (0, 0), position 2, across a bridge.
  BlockSearch s = block_search(xy);
  EXPECT_EQ(record(s), (Record{{1, 2}, {-1, -1}}));
}

// Deep searches need no deep stack: a chain and a band of two million cells.
TEST(Blocks, DeepChainAndBand) {
  std::vector<Cell> chain, band;
  for (int i = 0; i < 2000000; ++i) chain.push_back({i, 0});
  EXPECT_TRUE(colors(chain).empty());
  for (int i = 0; i < 1000000; ++i) band.push_back({i, 0}), band.push_back({i, 1});
  std::vector<Cell> out = colors(band);
  EXPECT_GT(out.size(), 600000u);
}

// Every family of the instance maker, in raster and in random order, on
// one thread and on several (the positions left to start from marked in
// parts, after the trees have entered a quarter of the cells and more).
TEST(Blocks, FamiliesMatchTheInputOrderSearch) {
  for (const char* family : {"blob", "sparse", "rows", "tree", "ring", "repeats", "far"})
    for (const char* order : {"raster", "random"})
      for (int cells : {500, 30000})
        for (int seed = 1; seed <= 2; ++seed) {
          std::string args = std::string(family) + " --cells " + std::to_string(cells) + " --seed " +
                             std::to_string(seed) + " --order " + order;
          RunResult r = run_program("make_instance", "", args);
          ASSERT_EQ(r.status, 0) << r.err;
          std::vector<Cell> xy = parse_cells(r.out);
          std::vector<Cell> want = oracle::colors(xy);
          for (unsigned threads : {1u, 4u}) ASSERT_EQ(colors(xy, threads), want) << args << " " << threads;
        }
}

// Shuffled patches with many repeats, bands of rows and patches at the
// ends of the 32-bit range, where steps off the range lead nowhere and
// the bitmap's border meets the edge.
TEST(Blocks, RepeatsBandsAndEdgesMatchTheInputOrderSearch) {
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    int w = 1 + int(rng() % 200), h = 1 + int(rng() % 6);
    if (round % 3 == 0) std::swap(w, h);
    size_t n = size_t(w) * size_t(h) * (1 + rng() % 3) / 2;
    std::vector<Cell> xy = tri::random_cells(rng, n, {w, h, n / 2 + 1, round % 4 == 3 ? 2 : 0});
    if (round % 4 == 1)
      for (Cell& c : xy) c = {c.x + INT_MIN, c.y + (INT_MAX - h + 1)};
    if (round % 4 == 2)  // two patches at opposite corners: a scattered set
      for (size_t i = 0; i < xy.size(); i += 2) xy[i] = {xy[i].x + (INT_MAX - w + 1), xy[i].y + INT_MIN};
    ASSERT_EQ(colors(xy), oracle::colors(xy)) << round;
  }
  // A long row with one triangle: few removals across a wide bitmap.
  std::vector<Cell> row = {{0, 1}};
  for (int x = 0; x < 20000; ++x) row.push_back({x, 0});
  std::shuffle(row.begin(), row.end(), rng);
  EXPECT_EQ(colors(row), (std::vector<Cell>{{0, 0}}));
}

}  // namespace
