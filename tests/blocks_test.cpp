// The block strategy against a plainly literal form: an ordered index map,
// neighbour lists, the recursive search and recursive walks, class lists
// and an ordered chosen set.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>

#include "blocks/colors.h"
#include "tests/cells.h"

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

// ch as the explicit search gives it: the cells whose parent is v, by entry.
std::vector<std::vector<int>> children(const Blocks& b) {
  std::vector<std::vector<int>> ch(b.par.size());
  std::vector<int> by_tin(b.par.size());
  for (size_t v = 0; v < b.par.size(); ++v) by_tin[size_t(b.tin[v])] = int(v);
  for (int v : by_tin)
    if (b.par[size_t(v)] >= 0) ch[size_t(b.par[size_t(v)])].push_back(v);
  return ch;
}

TEST(Blocks, SearchMatchesRecursiveForm) {
  std::mt19937 rng(17);
  for (int round = 0; round < 3000; ++round) {
    std::vector<Cell> xy = random_cells(rng);
    Literal lit;
    lit.xy = xy;
    std::vector<Cell> want = lit.run();
    Blocks b = number_cells(xy);
    dfs(b);
    ASSERT_EQ(b.tin, lit.tin);
    ASSERT_EQ(b.up, lit.up);
    ASSERT_EQ(children(b), lit.ch);
    ASSERT_EQ(dfs2(b), want);
    ASSERT_EQ(colors(xy), want);
  }
}

TEST(Blocks, WalkBelowTheTop) {
  std::vector<Cell> xy = {{-1, 1}, {2, -1}, {1, -1}, {0, 0}, {1, 0}};
  Blocks b = number_cells(xy);
  dfs(b);
  EXPECT_EQ(b.tin, (std::vector<int32_t>{0, 3, 2, 1, 4}));
  EXPECT_EQ(b.up, (std::vector<int32_t>{0, 1, 1, 1, 1}));
  EXPECT_EQ(children(b), (std::vector<std::vector<int>>{{3}, {4}, {1}, {2}, {}}));
  EXPECT_EQ(dfs2(b), (std::vector<Cell>{{1, -1}, {2, -1}}));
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
  Blocks b = number_cells(xy);
  std::vector<std::vector<int>> g(3);
  for (int i = 0; i < 3; ++i)
    for (int d = 0; d < 6; ++d)
      if (int u = neighbour(b, i, d); u >= 0) g[size_t(i)].push_back(u);
  EXPECT_EQ(g, (std::vector<std::vector<int>>{{1}, {2}, {1}}));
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

}  // namespace
