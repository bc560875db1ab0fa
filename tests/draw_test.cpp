// The drawing library: the scene's counts against a literal count over sets
// of cells, the panels, the PNG writer against zlib, base64 and the XML
// escaping.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>

#include "draw/panels.h"
#include "draw/png.h"
#include "draw/scene.h"
#include "draw/svg.h"
#include "tests/png_read.h"

using namespace tri;

namespace {

// Every triangle of a set of cells, as its three corners in order.
std::set<std::vector<Cell>> literal_triangles(const std::set<Cell>& cells) {
  std::set<std::vector<Cell>> out;
  for (Cell p : cells)
    for (int d = 0; d < 6; ++d) {
      Cell a, b;
      if (!around(p, d, a) || !around(p, (d + 1) % 6, b) || !cells.count(a) || !cells.count(b)) continue;
      std::vector<Cell> t = {p, a, b};
      std::sort(t.begin(), t.end());
      out.insert(t);
    }
  return out;
}

TEST(DrawScene, CountsAgreeWithSets) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    int side = 2 + int(rng() % 6);
    bool at_edge = round % 5 == 0;  // some instances at the top of the 32-bit range
    auto cell = [&] {
      int32_t x = int32_t(rng() % unsigned(side)), y = int32_t(rng() % unsigned(side));
      return at_edge ? Cell{INT32_MAX - x, INT32_MAX - y} : Cell{x, y};
    };
    std::vector<Cell> xy(rng() % 40);
    for (Cell& c : xy) c = cell();
    std::vector<std::vector<Cell>> answers(rng() % 3);
    for (auto& a : answers) {
      a.resize(rng() % 20);
      for (Cell& c : a) c = rng() % 4 == 0 && !xy.empty() ? xy[rng() % xy.size()] : cell();
      if (rng() % 3 == 0) a.push_back({-5, -5});  // never in the instance
    }
    std::vector<const std::vector<Cell>*> lists;
    for (auto& a : answers) lists.push_back(&a);
    Scene s = tri::make_scene(xy, lists);

    std::set<Cell> all(xy.begin(), xy.end());
    std::map<Cell, int> copies;
    for (Cell c : xy) ++copies[c];
    auto tris = literal_triangles(all);
    EXPECT_EQ(s.cells, xy.size());
    EXPECT_EQ(s.distinct, all.size());
    EXPECT_EQ(s.triangles, tris.size());
    size_t repeated = 0;
    for (auto& [c, k] : copies) repeated += k > 1;
    EXPECT_EQ(s.repeated, repeated);
    std::set<Cell> corners;
    for (auto& t : tris) corners.insert(t.begin(), t.end());
    EXPECT_EQ(s.in_triangle, corners.size());
    std::set<Cell> gone[2];
    for (size_t k = 0; k < answers.size(); ++k) {
      std::map<Cell, int> listed;
      size_t stray = 0, twice = 0;
      for (Cell c : answers[k]) {
        if (!all.count(c)) {
          ++stray;
          continue;
        }
        gone[k].insert(c);
        if (++listed[c] == 2) ++twice;
      }
      std::set<Cell> left;
      std::set_difference(all.begin(), all.end(), gone[k].begin(), gone[k].end(), std::inserter(left, left.end()));
      const tri::Side& d = s.side[k];
      EXPECT_EQ(d.listed, answers[k].size());
      EXPECT_EQ(d.removed, gone[k].size());
      EXPECT_EQ(d.stray, stray);
      EXPECT_EQ(d.twice, twice);
      EXPECT_EQ(d.left, literal_triangles(left).size());
    }
    size_t both = 0;
    for (Cell c : gone[0]) both += gone[1].count(c);
    EXPECT_EQ(s.both, both);
    // The flags of each cell.
    for (Cell c : all) {
      uint8_t f = s.flags[size_t(slot_of(s.set, c))];
      EXPECT_EQ((f & tri::kRepeat) != 0, copies[c] > 1);
      EXPECT_EQ((f & tri::kInTriangle) != 0, corners.count(c) == 1);
      for (int k = 0; k < 2; ++k) EXPECT_EQ((f & tri::gone(k)) != 0, gone[k].count(c) == 1);
    }
  }
}

// Slots counted word by word are the slots that slot_of looks up, in both
// layouts of the set.
TEST(DrawScene, SlotsCountedAsLookedUp) {
  std::mt19937 rng(5);
  for (int spread : {10, 1 << 30}) {  // a bitmap, then a table of tiles
    std::vector<Cell> cells(2000);
    for (Cell& c : cells) c = {int32_t(rng() % unsigned(spread)), int32_t(rng() % unsigned(spread))};
    CellSet set = make_set(cells);
    size_t members = size_t(rank_cells(set));
    std::vector<int> seen(members, 0);
    for_each_member(set, [&](Cell c, size_t slot) {
      ASSERT_LT(slot, members);
      EXPECT_EQ(slot_of(set, c), int32_t(slot));
      ++seen[slot];
    });
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), std::ptrdiff_t(members));
    EXPECT_EQ(set.direct, spread == 10);
  }
}

TEST(DrawPanels, CutsOnlyMostlyEmptyGaps) {
  struct Row {
    std::vector<int32_t> values;
    std::vector<int32_t> cuts;
  } rows[] = {
      {{}, {0}},
      {{5}, {5}},
      {{0, 1, 2, 3}, {0}},
      {{0, 31}, {0}},          // a gap below the least one cut
      {{0, 32}, {0, 32}},      // mostly empty and wide enough
      {{0, 10, 20, 40}, {0}},  // no gap is wide enough
      {{0, 10, 20, 100}, {0, 100}},
      {{0, 1, 1000, 1001, 1002, 5000}, {0, 1000, 5000}},
      {{0, 1000, 2000, 3000}, {0, 1000, 2000, 3000}},  // evenly spread clusters
      {{INT32_MIN, INT32_MIN + 3, INT32_MAX - 2, INT32_MAX}, {INT32_MIN, INT32_MAX - 2}},
  };
  for (const Row& r : rows) EXPECT_EQ(tri::cut_axis(r.values), r.cuts);
  // A wide gap, but less than half the extent.
  std::vector<int32_t> runs;
  for (int32_t i = 0; i < 60; ++i) runs.push_back(i), runs.push_back(100 + i);
  std::sort(runs.begin(), runs.end());
  EXPECT_EQ(tri::cut_axis(runs), std::vector<int32_t>{0});
  // At most kMaxCuts cuts, however many gaps qualify.
  std::vector<int32_t> v;
  for (int i = 0; i < 12; ++i) v.push_back(1000 * i + (i == 5 ? 7 : 0));
  // The widest gap first, then the leftmost of the equal ones.
  EXPECT_EQ(tri::cut_axis(v), (std::vector<int32_t>{0, 1000, 2000, 3000, 4000, 5007, 7000, 8000}));
}

TEST(DrawPanels, FarClustersOnTheirOwnPanels) {
  // Four small clusters at the corners of the 32-bit range and one at the
  // middle.
  std::vector<Cell> cells;
  for (int64_t cx : {int64_t(INT32_MIN), int64_t(0), int64_t(INT32_MAX)})
    for (int64_t cy : {int64_t(INT32_MIN), int64_t(INT32_MAX)}) {
      if (cx == 0 && cy == INT32_MAX) continue;
      for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
          int64_t x = cx + dx, y = cy + dy;
          if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
            cells.push_back({int32_t(x), int32_t(y)});
        }
    }
  CellSet set = make_set(cells);
  tri::Panels p = tri::make_panels(set);
  EXPECT_EQ(p.cols, 3);
  EXPECT_EQ(p.rows, 2);
  ASSERT_EQ(p.list.size(), 5u);
  size_t total = 0;
  std::set<std::pair<int, int>> places;
  for (const tri::Panel& q : p.list) {
    total += q.cells;
    places.insert({q.col, q.row});
    EXPECT_LE(q.x1 - q.x0, 6);
    EXPECT_LE(q.top - q.bottom, 6);
  }
  EXPECT_EQ(total, cells.size());
  EXPECT_EQ(places.size(), 5u);
  for (Cell c : cells) {
    const tri::Panel& q = p.list[size_t(tri::panel_of(p, c))];
    EXPECT_TRUE(c.x >= q.x0 && c.x <= q.x1 && c.y >= q.bottom && c.y <= q.top);
    EXPECT_TRUE(2 * int64_t(c.x) + c.y >= q.lo && 2 * int64_t(c.x) + c.y <= q.hi);
    // Higher y is drawn higher up.
    EXPECT_EQ(q.row, c.y > 0 ? 0 : 1);
  }
}

TEST(DrawPng, ReadsBackThroughZlib) {
  if (!kCanReadPng) GTEST_SKIP() << "built without zlib (Debian: zlib1g-dev): PNG files cannot be read back";
  std::mt19937 rng(3);
  for (auto [w, h] : {std::pair<uint32_t, uint32_t>{1, 1}, {3, 2}, {200, 130}, {1, 70000}}) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (uint8_t& b : px) b = uint8_t(rng());
    Image img;
    std::string why;
    ASSERT_TRUE(read_png(tri::png_rgba(px, w, h), img, why)) << why;
    EXPECT_EQ(img.w, w);
    EXPECT_EQ(img.h, h);
    EXPECT_EQ(img.rgba, px);
  }
}

TEST(DrawPng, Base64) {
  const char* rows[][2] = {{"", ""},
                           {"f", "Zg=="},
                           {"fo", "Zm8="},
                           {"foo", "Zm9v"},
                           {"foob", "Zm9vYg=="},
                           {"fooba", "Zm9vYmE="},
                           {"foobar", "Zm9vYmFy"}};
  for (auto& r : rows) EXPECT_EQ(tri::base64(r[0]), r[1]);
  EXPECT_EQ(tri::base64(std::string("\xff\x00\xfe", 3)), "/wD+");
}

TEST(DrawSvg, XmlText) {
  const std::string bad = "\xef\xbf\xbd";
  const std::pair<std::string, std::string> rows[] = {
      {"plain.txt", "plain.txt"},
      {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d'"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"tab\tnul" + std::string(1, '\0') + "del\x7f", "tab" + bad + "nul" + bad + "del" + bad},
      {"\xff\xfe", bad + bad},
      {"\xc0\x80", bad + bad},                      // an overlong form
      {"\xed\xa0\x80", bad + bad + bad},            // a surrogate
      {"\xc3", bad},                                // cut short
      {"\xef\xbf\xbe", bad + bad + bad},            // not a character
      {"\xf4\x90\x80\x80", bad + bad + bad + bad},  // beyond U+10FFFF
  };
  for (auto& [raw, want] : rows) EXPECT_EQ(tri::xml_text(raw), want) << raw;
}

}  // namespace
