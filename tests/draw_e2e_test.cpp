// draw_answer end to end: the pictures of small instances read back as XML
// (a hexagon per distinct cell at its true place, each in the group of its
// colour, the triangles left, the legend), the raster's pixels, the size of
// a large instance's picture, and the command line and its messages.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lattice/cell.h"
#include "tests/png_read.h"
#include "tests/run.h"
#include "tests/xml.h"

using namespace tri;

namespace {

// The count on the first line is the length of the list, repeats included, so it agrees with the
// lines that follow. Tests of a wrong count write their text by hand instead.
std::string inst(const std::vector<Cell>& cells) {
  std::string t = std::to_string(cells.size()) + " 0 0.5\n";
  for (Cell c : cells) t += std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
  return t;
}

// An answer has only the count on its first line, then one cell per line as in an instance.
std::string ans(const std::vector<Cell>& cells) {
  std::string t = std::to_string(cells.size()) + "\n";
  for (Cell c : cells) t += std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
  return t;
}

// A file in the scratch directory holding text; returns its path.
std::string file(const std::string& name, const std::string& text) {
  std::string path = scratch_dir() + "/" + name;
  write_file(path, text);
  return path;
}

using Cells = std::set<Cell>;
using Triangles = std::set<Cells>;

// Splits the title at commas and reads two numbers from each part, skipping spaces: "0 0, 1 0, 0
// 1" gives three cells. Order and repeats are lost in the set, so triangles compare equal however
// their corners are listed. An empty title gives an empty set.
Cells parse_cells(const std::string& title) {
  Cells out;
  std::istringstream in(title);
  for (std::string part; std::getline(in, part, ',');) {
    Cell c;
    std::istringstream(part) >> c.x >> c.y;
    out.insert(c);
  }
  return out;
}

// A drawn hexagon: its cell and its centre.
struct Hex {
  Cell c;
  double x, y;
};

// The parsed picture as a flat list of nodes, in which kids and parents are indices into n. The
// pointers that group and all return point into n, so they hold only while this Picture lives and
// n is unchanged; the other methods return copies and can be called on a temporary.
struct Picture {
  std::vector<XmlNode> n;
  std::string why;

  std::string title(const XmlNode& e) const {
    for (int k : e.kids)
      if (n[size_t(k)].name == "title") return n[size_t(k)].text;
    return "";
  }
  // The first group with exactly this class, or null when there is none. The methods below turn
  // null into an empty result, so a test that must tell a group left out from an empty one asks
  // here.
  const XmlNode* group(const std::string& cls) const {
    for (const XmlNode& e : n)
      if (e.name == "g" && xml_attr(e, "class") == cls) return &e;
    return nullptr;
  }
  std::vector<const XmlNode*> all(const std::string& name) const {
    std::vector<const XmlNode*> out;
    for (const XmlNode& e : n)
      if (e.name == name) out.push_back(&e);
    return out;
  }
  // Reads the uses directly under the group and passes over its other children. Each use needs a
  // title that names its cell, and an x and y that read as numbers.
  std::vector<Hex> hexes(const std::string& cls) const {
    std::vector<Hex> out;
    if (const XmlNode* g = group(cls))
      for (int k : g->kids) {
        const XmlNode& e = n[size_t(k)];
        if (e.name != "use") continue;
        out.push_back({*parse_cells(title(e)).begin(), std::stod(xml_attr(e, "x")), std::stod(xml_attr(e, "y"))});
      }
    return out;
  }
  // A set, so a cell drawn twice looks the same as one drawn once; tests that care also count the
  // use elements.
  Cells cells(const std::string& cls) const {
    Cells out;
    for (const Hex& h : hexes(cls)) out.insert(h.c);
    return out;
  }
  // Takes every child of the group as one triangle, its corners read from the title.
  Triangles triangles(const std::string& cls) const {
    Triangles out;
    if (const XmlNode* g = group(cls))
      for (int k : g->kids) out.insert(parse_cells(title(n[size_t(k)])));
    return out;
  }
  // The texts in document order, which the legend tests rely on when they compare whole lists;
  // children of other kinds are passed over.
  std::vector<std::string> texts(const std::string& cls) const {
    std::vector<std::string> out;
    if (const XmlNode* g = group(cls))
      for (int k : g->kids)
        if (n[size_t(k)].name == "text") out.push_back(n[size_t(k)].text);
    return out;
  }
};

Picture picture(const std::string& svg) {
  Picture p;
  p.n = parse_xml(svg, p.why);
  return p;
}

// Runs draw_answer on the arguments; the picture must parse.
Picture draw(const std::string& args, std::string* err = nullptr) {
  // Standard input is empty here, so tests that feed an instance or answer through it call
  // run_program themselves.
  RunResult r = run_program("draw_answer", "", args);
  EXPECT_EQ(r.status, 0) << r.err;
  // A caller that expects warnings passes err and compares them itself; for all others anything on
  // standard error is a failure.
  if (err)
    *err = r.err;
  else
    EXPECT_EQ(r.err, "");
  Picture p = picture(r.out);
  // Expectations rather than assertions, because gtest's fatal assertions can't be used in a
  // function that returns a value. The next check therefore tests for an empty list again before
  // it looks at the first node.
  EXPECT_FALSE(p.n.empty()) << p.why;
  EXPECT_TRUE(!p.n.empty() && p.n[0].name == "svg");
  return p;
}

// A centre and its six neighbours. Each two adjacent cells of the ring form a triangle with the
// centre, six in all, so removing one ring cell breaks two of them and removing the centre breaks
// every one.
const std::vector<Cell> kHex = {{0, 0}, {-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};

// Two drawn cells are neighbours exactly when their centres are one step
// apart, and a step in x goes right, a step in y up and to the right.
void expect_true_places(const std::vector<Hex>& h) {
  // The step is measured from the picture, as the distance between two cells side by side in a
  // row, so the check doesn't depend on the scale. Without such a pair there is nothing to measure
  // by and the check ends.
  double step = 0;
  for (const Hex& a : h)
    for (const Hex& b : h) {
      if (int64_t(b.c.x) - a.c.x == 1 && b.c.y == a.c.y) step = b.x - a.x;
    }
  if (step == 0) return;
  for (const Hex& a : h)
    for (const Hex& b : h) {
      double dx = b.x - a.x, dy = b.y - a.y;
      // Differences are taken in 64 bits: between cells at opposite ends of the range they don't
      // fit in 32, and a wrapped one could pass for a neighbour.
      int64_t lx = int64_t(b.c.x) - a.c.x, ly = int64_t(b.c.y) - a.c.y;
      bool near = std::abs(std::hypot(dx, dy) - step) < 0.05;
      bool neighbours = false;
      for (int d = 0; d < 6; ++d) neighbours |= lx == shifts[d].dx && ly == shifts[d].dy;
      // Checked both ways, so it also fails when two cells that are far apart in the lattice are
      // drawn one step apart, for instance from two panels set too close.
      EXPECT_EQ(near, neighbours) << a.c.x << " " << a.c.y << " and " << b.c.x << " " << b.c.y;
      if (!neighbours) continue;
      // For the step (0, 1) this gives half a step to the right and about 0.866 of a step up; the
      // sign is negative because y grows downwards in SVG.
      EXPECT_NEAR(dx, step * (double(lx) + double(ly) / 2), 0.02);
      EXPECT_NEAR(dy, -step * double(ly) * std::sqrt(3.0) / 2, 0.02);
    }
}

// Looks each group up again by its class, so the classes have to differ for each hexagon to be
// listed once.
std::vector<Hex> every_hex(const Picture& p) {
  std::vector<Hex> all;
  for (const XmlNode* g : p.all("g"))
    for (const Hex& h : p.hexes(xml_attr(*g, "class"))) all.push_back(h);
  return all;
}

TEST(DrawAnswer, ValidAnswer) {
  std::string i = file("small.txt", read_file(std::string(TRI_SRC) + "/examples/small.txt"));
  std::string a = file("small.ans", "2\n0 0\n1 1\n");
  Picture p = draw(i + " " + a);
  EXPECT_EQ(p.cells("kept"), (Cells{{0, 1}, {2, 1}, {-1, 1}, {1, 0}, {2, 0}}));
  EXPECT_EQ(p.cells("removed"), (Cells{{0, 0}, {1, 1}}));
  // Five kept and two removed. The sets above can't show a cell drawn twice, but this count does.
  EXPECT_EQ(p.all("use").size(), 7u);
  EXPECT_TRUE(p.triangles("left").empty());
  EXPECT_EQ(p.texts("legend"), (std::vector<std::string>{"instance " + i + ": 7 cells, 7 distinct, 5 triangles",
                                                         "answer " + a + ": 2 cells listed, 0 triangles left",
                                                         "kept: 5", "removed: 2", "triangle left: 0"}));
  expect_true_places(every_hex(p));
}

// The README's picture is what the program makes of the example today.
TEST(DrawAnswer, ExamplePictureIsCurrent) {
  std::string out = scratch_dir() + "/example.svg";
  // The legend repeats file names as they are given on the command line, so the command runs in
  // the source directory with a relative path; an absolute path would change the picture. The
  // status of a pipe is that of its last command, but a solver that prints nothing still fails the
  // test, since draw_answer rejects an empty answer.
  std::string cmd = "cd " + std::string(TRI_SRC) + " && " + bin_path("solve_best") + " < examples/small.txt | " +
                    bin_path("draw_answer") + " examples/small.txt - > " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(read_file(out), read_file(std::string(TRI_SRC) + "/examples/small.svg"))
      << "remake it: solve_best < examples/small.txt | draw_answer examples/small.txt - -o examples/small.svg";
}

TEST(DrawAnswer, InstanceAlone) {
  // The cell 3 0 is two steps from 1 0 and touches none of the others, so it alone is in no
  // triangle.
  std::string i = file("alone.txt", inst({{0, 0}, {1, 0}, {0, 1}, {3, 0}}));
  Picture p = draw(i);
  EXPECT_EQ(p.cells("in-triangle"), (Cells{{0, 0}, {1, 0}, {0, 1}}));
  EXPECT_EQ(p.cells("plain"), (Cells{{3, 0}}));
  EXPECT_EQ(p.texts("legend"), (std::vector<std::string>{"instance " + i + ": 4 cells, 4 distinct, 1 triangle",
                                                         "in a triangle: 3", "in no triangle: 1"}));
  // Without an answer the group is left out altogether, not just empty.
  EXPECT_EQ(p.group("left"), nullptr);
}

TEST(DrawAnswer, TrianglesLeft) {
  std::string i = file("hex.txt", inst(kHex));
  std::string a = file("hex.ans", "1\n1 0\n");
  Picture p = draw(i + " " + a);
  EXPECT_EQ(p.cells("removed"), (Cells{{1, 0}}));
  EXPECT_EQ(p.cells("kept").size(), 6u);
  // The removed cell 1 0 lies in two of the six triangles, with 1 -1 and with 0 1, so four are
  // left. Each of the four has the centre as a corner.
  EXPECT_EQ(p.triangles("left"), (Triangles{{{0, 0}, {-1, 0}, {0, -1}},
                                            {{0, 0}, {0, -1}, {1, -1}},
                                            {{0, 0}, {0, 1}, {-1, 1}},
                                            {{0, 0}, {-1, 1}, {-1, 0}}}));
  EXPECT_EQ(p.texts("legend"), (std::vector<std::string>{"instance " + i + ": 7 cells, 7 distinct, 6 triangles",
                                                         "answer " + a + ": 1 cell listed, 4 triangles left", "kept: 6",
                                                         "removed: 1", "triangle left: 4"}));
  expect_true_places(every_hex(p));
}

TEST(DrawAnswer, RepeatsAreRingedAndStrayCellsReported) {
  // Five lines with four distinct cells. The answer claims four cells and lists three: one twice,
  // and one that the instance lacks.
  std::string i = file("rep.txt", inst({{0, 0}, {1, 0}, {0, 0}, {0, 1}, {5, 5}}));
  std::string a = file("rep.ans", "4\n0 0\n0 0\n9 9\n");
  std::string err;
  Picture p = draw(i + " " + a, &err);
  // Both are warnings: draw still expects status 0 and a picture that parses. The count line is
  // reported before the stray cell.
  EXPECT_EQ(err, "draw_answer: warning: " + a + ": the count line says 4 but 3 cells follow\n" +
                     "draw_answer: warning: " + a + ": 1 cell is not in the instance (the first: 9 9); not drawn\n");
  EXPECT_EQ(p.all("use").size(), 4u);  // one hexagon per distinct cell
  Cells rings;
  // Only circles under the group "repeated" mark cells. The parent index is tested before it is
  // used.
  for (const XmlNode* c : p.all("circle"))
    if (c->parent >= 0 && xml_attr(p.n[size_t(c->parent)], "class") == "repeated")
      rings.insert(*parse_cells(p.title(*c)).begin());
  EXPECT_EQ(rings, (Cells{{0, 0}}));
  // The answer's line counts what is listed, repeat and stray cell included, giving 3. The colour
  // counts are of distinct cells in the instance: one removed and three kept out of four.
  EXPECT_EQ(p.texts("legend"),
            (std::vector<std::string>{"instance " + i + ": 5 cells, 4 distinct, 1 triangle",
                                      "answer " + a + ": 3 cells listed, 1 not in the instance, 0 triangles left",
                                      "kept: 3", "removed: 1", "triangle left: 0",
                                      "repeated: 1 in the instance, 1 listed more than once"}));
}

TEST(DrawAnswer, Difference) {
  std::string i = file("d.txt", inst(kHex));
  std::string a = file("d1.ans", ans({{-1, 0}, {1, 0}}));
  std::string b = file("d2.ans", ans({{1, 0}, {-1, 1}, {0, -1}}));
  Picture p = draw(i + " " + a + " --diff " + b);
  // The four classes split the seven cells by which answers remove them: one by the first only,
  // two by the second only, one by both, three by neither.
  EXPECT_EQ(p.cells("first-only"), (Cells{{-1, 0}}));
  EXPECT_EQ(p.cells("second-only"), (Cells{{-1, 1}, {0, -1}}));
  EXPECT_EQ(p.cells("both"), (Cells{{1, 0}}));
  EXPECT_EQ(p.cells("neither"), (Cells{{0, 0}, {1, -1}, {0, 1}}));
  // The first answer takes out two opposite ring cells, each breaking two triangles, so two are
  // left. The second takes every second cell of the ring and so meets all six.
  EXPECT_EQ(p.triangles("left-1"), (Triangles{{{0, 0}, {0, -1}, {1, -1}}, {{0, 0}, {0, 1}, {-1, 1}}}));
  EXPECT_TRUE(p.triangles("left-2").empty());
  EXPECT_EQ(
      p.texts("legend"),
      (std::vector<std::string>{"instance " + i + ": 7 cells, 7 distinct, 6 triangles",
                                "answer 1 " + a + ": 2 cells listed, 2 triangles left",
                                "answer 2 " + b + ": 3 cells listed, 0 triangles left", "removed by answer 1 only: 1",
                                "removed by answer 2 only: 2", "removed by both: 1", "removed by neither: 3",
                                "triangle left by answer 1: 2", "triangle left by answer 2: 0"}));
  // The options may come first, and standard input can be an answer.
  RunResult r = run_program("draw_answer", ans({{1, 0}, {-1, 1}, {0, -1}}), "--diff - " + i + " " + a);
  EXPECT_EQ(r.status, 0);
  // The "-" after --diff is the option's value and not an operand, so the two files after it
  // remain the instance and the first answer.
  EXPECT_EQ(picture(r.out).cells("second-only"), (Cells{{-1, 1}, {0, -1}}));
}

TEST(DrawAnswer, FarCornersInPanels) {
  // A triangle at each corner of the 32-bit range and a lone cell between.
  const int32_t lo = INT32_MIN, hi = INT32_MAX;
  // Three cells at each of the four corners and one in the middle, 13 in all. The coordinates
  // include both ends of the range, so a difference taken in 32 bits would overflow.
  std::vector<Cell> cells = {{lo, lo},     {lo + 1, lo}, {lo, lo + 1}, {hi, hi},     {hi - 1, hi},
                             {hi, hi - 1}, {lo, hi},     {lo + 1, hi}, {lo, hi - 1}, {hi, lo},
                             {hi - 1, lo}, {hi, lo + 1}, {0, 0}};
  std::string i = file("far.txt", inst(cells));
  Picture p = draw(i);
  EXPECT_EQ(p.all("use").size(), cells.size());
  // Three columns by three rows, five of them in use.
  EXPECT_EQ(p.texts("labels").size(), 5u);
  std::vector<Hex> h = every_hex(p);
  // Run over all panels at once, so cells in different panels must not end up one step apart
  // either.
  expect_true_places(h);
  // Every hexagon lies inside the frame of its panel, and the frames do not
  // overlap.
  std::vector<const XmlNode*> frames;
  if (const XmlNode* g = p.group("panels"))
    for (int k : g->kids) frames.push_back(&p.n[size_t(k)]);
  for (const Hex& x : h) {
    // Counts the frames that hold the hexagon's centre. Zero means it was drawn outside its panel
    // and two means that frames overlap there, so exactly one is right.
    int inside = 0;
    for (const XmlNode* f : frames) {
      double fx = std::stod(xml_attr(*f, "x")), fy = std::stod(xml_attr(*f, "y"));
      double fw = std::stod(xml_attr(*f, "width")), fh = std::stod(xml_attr(*f, "height"));
      inside += x.x > fx && x.x < fx + fw && x.y > fy && x.y < fy + fh;
    }
    EXPECT_EQ(inside, 1) << x.c.x << " " << x.c.y;
  }
}

TEST(DrawAnswer, EmptyAndDamagedInstances) {
  // An instance without cells is valid input: the picture has no hexagons, and the legend still
  // shows its lines with zeros.
  std::string e = file("empty.txt", "0 0 0\n");
  Picture p = draw(e);
  EXPECT_TRUE(p.all("use").empty());
  EXPECT_EQ(p.texts("legend"), (std::vector<std::string>{"instance " + e + ": 0 cells, 0 distinct, 0 triangles",
                                                         "in a triangle: 0", "in no triangle: 0"}));
  // Read as the solvers read it: the missing cell is 0 0.
  std::string d = file("short.txt", "3 0 0.5\n1 0\n0 1\n");
  std::string err;
  p = draw(d, &err);
  EXPECT_EQ(err, "draw_answer: warning: " + d + ": the input ended after 2 of 3 cells; the rest read as 0 0\n");
  // Only the filled-in 0 0 joins 1 0 and 0 1 into a triangle, so three cells here show that the
  // missing one was read as the warning says.
  EXPECT_EQ(p.cells("in-triangle"), (Cells{{0, 0}, {1, 0}, {0, 1}}));
}

// The pixels of an <image> with a data address.
bool image_of(const XmlNode& e, Image& img, std::string& why) {
  std::string href = xml_attr(e, "href");
  const std::string head = "data:image/png;base64,";
  // The comma operator sets the reason and then yields false, in one return.
  if (href.compare(0, head.size(), head) != 0) return why = "not a PNG data address", false;
  std::string bytes;
  // A character's position in this string is its value in base64, six bits each.
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  uint32_t acc = 0;
  int bits = 0;
  for (char c : href.substr(head.size())) {
    // Padding stands only at the end, so the data is complete here.
    if (c == '=') break;
    acc = acc << 6 | uint32_t(digits.find(c));
    // bits counts the bits in acc that are not yet written out. Two digits bring 12, of which the
    // upper eight become a byte and four wait; after four digits three bytes are out and none
    // wait. Older bits remain higher up in acc, and the mask drops them.
    if ((bits += 6) >= 8) bytes += char((acc >> (bits -= 8)) & 255);
  }
  return read_png(bytes, img, why);
}

// The marks of triangles left over a raster: the bins under their centres
// (by the image's place and size).
std::set<std::pair<int64_t, int64_t>> marked_bins(const Picture& p, const XmlNode& image, const Image& img,
                                                 const std::string& cls) {
  double x0 = std::stod(xml_attr(image, "x")), y0 = std::stod(xml_attr(image, "y"));
  // The size of one bin on the page: the image's drawn size divided by its pixel count.
  double pw = std::stod(xml_attr(image, "width")) / img.w, ph = std::stod(xml_attr(image, "height")) / img.h;
  std::set<std::pair<int64_t, int64_t>> out;
  if (const XmlNode* g = p.group(cls))
    for (int k : g->kids) {
      const XmlNode& e = p.n[size_t(k)];
      // Floor rather than a plain cast, since a cast would round a mark just left of or above the
      // image into bin 0 and hide the error. Marks in the same bin become one entry.
      out.insert({int64_t(std::floor((std::stod(xml_attr(e, "x")) - x0) / pw)),
                  int64_t(std::floor((std::stod(xml_attr(e, "y")) - y0) / ph))});
    }
  return out;
}

// The hexagons drawn (the marks of a raster are uses of another shape).
size_t hexagon_uses(const Picture& p) {
  // Tells shapes apart by the definition a use refers to; hexagons refer to "#h".
  size_t n = 0;
  for (const XmlNode* e : p.all("use")) n += xml_attr(*e, "href") == "#h";
  return n;
}

// The raster at one cell per bin: every cell's pixel has its colour, a
// triangle left puts a mark over its anchor's pixel, empty bins are clear.
TEST(DrawAnswer, RasterPixels) {
  if (!kCanReadPng) GTEST_SKIP() << "built without zlib (Debian: zlib1g-dev): the raster cannot be read back";
  std::string i = file("r.txt", inst(kHex));
  std::string a = file("r.ans", "1\n1 0\n");
  // A limit of 6 is one less than the seven cells, which is enough to switch from hexagons to the
  // raster.
  Picture p = draw(i + " " + a + " --max-cells 6");
  EXPECT_EQ(hexagon_uses(p), 0u);
  auto images = p.all("image");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(p.texts("legend").back(),
            "one pixel per bin of 1 x 1 cells, in the mixed colours of its cells; a mark where triangles are left");
  Image img;
  std::string why;
  ASSERT_TRUE(image_of(*images[0], img, why)) << why;
  // Plane x in half units runs from -2 to 2 over the hexagon, y from -1 to 1.
  ASSERT_EQ(img.w, 3u);
  ASSERT_EQ(img.h, 3u);
  // Column and row of a cell at one cell per bin. 2x + y is its place in half units, shifted by 2
  // to start at 0, and a bin is two of them wide; row 0 is the top, y = 1. The cell 1 0 gives
  // column 2, row 1, and 0 1 gives 3 / 2 = 1, row 0. All seven cells get bins of their own.
  auto bin = [](Cell c) { return std::pair<int64_t, int64_t>{(2 * c.x + c.y + 2) / 2, 1 - c.y}; };
  auto pixel = [&](Cell c) {
    auto [bx, by] = bin(c);
    const uint8_t* q = &img.rgba[(size_t(by) * img.w + size_t(bx)) * 4];
    return std::vector<int>{q[0], q[1], q[2], q[3]};
  };
  // Red, green, blue and alpha. With one cell per bin nothing is mixed, so the colours must match
  // exactly.
  const std::vector<int> kept = {0xc6, 0xdb, 0xef, 255}, removed = {0x08, 0x51, 0x9c, 255};
  EXPECT_EQ(pixel({1, 0}), removed);
  for (Cell c : kHex) {
    if (c == Cell{1, 0}) continue;
    EXPECT_EQ(pixel(c), kept) << c.x << " " << c.y;
  }
  // The anchors of the four triangles left, each in a bin of its own.
  std::set<std::pair<int64_t, int64_t>> anchors;
  // A triangle's anchor is the corner from which the other two lie one step in x and one step in
  // y, both forwards or both backwards. The triangle 0 0, 0 1, -1 1 is anchored at 0 1, with both
  // steps backwards.
  for (Cell c : {Cell{0, 0}, Cell{-1, 0}, Cell{0, -1}, Cell{0, 1}}) anchors.insert(bin(c));
  EXPECT_EQ(marked_bins(p, *images[0], img, "marks-1"), anchors);
  // Each titled with the anchor in its bin.
  Cells titled;
  if (const XmlNode* g = p.group("marks-1"))
    for (int k : g->kids) {
      std::string t = p.title(p.n[size_t(k)]);
      // The search is limited to position 0, so this tests that the title starts with the phrase.
      // The phrase is 17 characters long, which is where the cell begins below.
      EXPECT_EQ(t.rfind("triangle left at ", 0), 0u) << t;
      titled.insert(*parse_cells(t.substr(17)).begin());
    }
  EXPECT_EQ(titled, (Cells{{0, 0}, {-1, 0}, {0, -1}, {0, 1}}));
  // There is only one answer, so no marks for a second.
  EXPECT_EQ(p.group("marks-2"), nullptr);
  int clear = 0;
  for (size_t k = 0; k < 9; ++k) clear += img.rgba[4 * k + 3] == 0;
  // The empty ones are the right ends of the top and bottom rows.
  EXPECT_EQ(clear, 2);  // nine bins, seven cells
}

// Bins of several cells over a sparse box, against a literal count: each
// pixel is the mean colour of its cells, clear where there is no cell; every
// mark lies on a bin where a triangle left is anchored, and every such bin
// has a mark within a mark's size.
TEST(DrawAnswer, RasterBinsAgreeWithALiteralCount) {
  if (!kCanReadPng) GTEST_SKIP() << "built without zlib (Debian: zlib1g-dev): the raster cannot be read back";
  std::mt19937 rng(11);
  std::set<Cell> cells;
  while (cells.size() < 3000) cells.insert({int32_t(rng() % 2000) - 1000, int32_t(rng() % 2000) - 700});
  // 3000 cells scattered over four million places seldom form triangles by chance, so 60 are
  // planted. The smaller range of the draw keeps the added neighbours inside the same box.
  for (int k = 0; k < 60; ++k) {  // some triangles
    Cell a{int32_t(rng() % 1990) - 1000, int32_t(rng() % 1990) - 700};
    cells.insert({a.x + 1, a.y}), cells.insert({a.x, a.y + 1}), cells.insert(a);
  }
  std::vector<Cell> all(cells.begin(), cells.end()), gone;
  // About a third of the cells go. A planted triangle keeps all three corners with a chance of
  // about (2/3)^3, or 0.3, so some should be left for the marks.
  for (Cell c : all)
    if (rng() % 3 == 0) gone.push_back(c);
  std::string i = file("bins.txt", inst(all)), a = file("bins.ans", ans(gone));
  Picture p = draw(i + " " + a + " --max-cells 100");
  auto images = p.all("image");
  ASSERT_EQ(images.size(), 1u);
  // The bin size is read from the picture, so the test follows whatever size the program picks. It
  // must be wider than one cell, or no colours would be mixed.
  std::istringstream bin(xml_attr(*images[0], "data-bin"));
  int64_t bw = 0, bh = 0;
  bin >> bw >> bh;
  ASSERT_GT(bw, 1);
  Image img;
  std::string why;
  ASSERT_TRUE(image_of(*images[0], img, why)) << why;

  std::set<Cell> removed(gone.begin(), gone.end());
  int64_t lo = INT64_MAX, top = INT32_MIN;
  // The left edge in half units and the top row; bins are counted from there.
  for (Cell c : all) lo = std::min(lo, 2 * int64_t(c.x) + c.y), top = std::max<int64_t>(top, c.y);
  struct Bin {
    double r = 0, g = 0, b = 0, n = 0;
    bool left = false;
  };
  std::map<std::pair<int64_t, int64_t>, Bin> bins;
  for (Cell c : all) {
    // Both numerators are at least 0, so the divisions round down. If bw were 10, the half units 0
    // to 19 from the left edge would fall in column 0 and 20 in column 1.
    Bin& b = bins[{(2 * int64_t(c.x) + c.y - lo) / (2 * bw), (top - c.y) / bh}];
    bool out = removed.count(c);
    b.r += out ? 0x08 : 0xc6, b.g += out ? 0x51 : 0xdb, b.b += out ? 0x9c : 0xef, b.n += 1;
    // The two triangles anchored at c, one in each sense. Each triangle has one anchor, so it is
    // attributed to one bin. It counts as left only if all three corners are in the instance and
    // none is removed.
    for (int d : {0, 3}) {
      Cell u, v;
      if (around(c, d, u) && around(c, d + 1, v) && cells.count(u) && cells.count(v) && !removed.count(c) &&
          !removed.count(u) && !removed.count(v))
        b.left = true;
    }
  }
  size_t filled = 0;
  for (uint32_t y = 0; y < img.h; ++y)
    for (uint32_t x = 0; x < img.w; ++x) {
      const uint8_t* q = &img.rgba[(size_t(y) * img.w + x) * 4];
      auto it = bins.find({x, y});
      // A pixel without cells has to be fully transparent; its colour doesn't matter.
      if (it == bins.end()) {
        EXPECT_EQ(q[3], 0) << x << " " << y;
        continue;
      }
      ++filled;
      const Bin& b = it->second;
      std::vector<int> want = {int(std::lround(b.r / b.n)), int(std::lround(b.g / b.n)), int(std::lround(b.b / b.n)),
                               255};
      EXPECT_EQ((std::vector<int>{q[0], q[1], q[2], q[3]}), want) << x << " " << y;
    }
  // Equal counts show that no bin of the literal count lies beyond the edges of the image, where
  // the loop would not have seen it.
  EXPECT_EQ(filled, bins.size());
  auto marks = marked_bins(p, *images[0], img, "marks-1");
  double pw = std::stod(xml_attr(*images[0], "width")) / img.w;
  // A mark covers the bins of its square: at most this many bins away.
  int64_t reach = int64_t(std::ceil(11 / pw)) + 1;
  size_t left = 0;
  for (const auto& [at, b] : bins) {
    if (!b.left) continue;
    ++left;
    bool near = false;
    // One mark may stand for several bins close together, so each bin with a triangle left needs a
    // mark within reach, not one of its own.
    for (const auto& m : marks)
      near |= std::abs(m.first - at.first) <= reach && std::abs(m.second - at.second) <= reach;
    EXPECT_TRUE(near) << "no mark near bin " << at.first << " " << at.second;
  }
  EXPECT_GT(left, 0u);
  // The other direction, and exact: a mark must sit on a bin that really has a triangle left. The
  // count comes first because bins[m] would add a missing bin.
  for (const auto& m : marks) EXPECT_TRUE(bins.count(m) && bins[m].left) << m.first << " " << m.second;
}

// Shown at most kFitW x kFitH, scaled from a viewBox of the whole drawing
// with the same shape.
void expect_fits(const Picture& p, const std::string& what) {
  // A fatal failure returns from this helper only; the test that called it goes on.
  ASSERT_FALSE(p.n.empty()) << what;
  double w = std::stod(xml_attr(p.n[0], "width")), h = std::stod(xml_attr(p.n[0], "height"));
  std::istringstream box(xml_attr(p.n[0], "viewBox"));
  // Start values that fail the checks below, so a picture with an empty viewBox doesn't pass.
  double x0 = -1, y0 = -1, vw = 0, vh = 0;
  box >> x0 >> y0 >> vw >> vh;
  EXPECT_LE(w, 1176) << what;
  EXPECT_LE(h, 876) << what;
  EXPECT_EQ(x0, 0) << what;
  EXPECT_EQ(y0, 0) << what;
  // The picture may be shrunk to fit but not enlarged.
  EXPECT_LE(w, vw) << what;
  // Compares the two shapes by width over height, with 1 percent of slack and a little more for
  // small heights, where rounding weighs more.
  EXPECT_NEAR(w / h, vw / vh, 0.01 * vw / vh + 2 / h) << what;
}

TEST(DrawAnswer, LargeInstanceStaysSmall) {
  std::string i = scratch_dir() + "/big.txt", a = scratch_dir() + "/big.ans";
  std::string cmd = bin_path("make_instance") + " blob --cells 1000000 --seed 2 > " + i + " && " +
                    bin_path("solve_class") + " < " + i + " > " + a;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  RunResult r = run_program("draw_answer", "", i + " " + a);
  EXPECT_EQ(r.status, 0);
  // 3 MiB for a million cells is about three bytes per cell, far too little for an element each,
  // so the size must not grow with the list.
  EXPECT_LT(r.out.size(), size_t(3) << 20);
  Picture p = picture(r.out);
  ASSERT_FALSE(p.n.empty()) << p.why;
  EXPECT_EQ(hexagon_uses(p), 0u);
  EXPECT_EQ(p.all("image").size(), 1u);
  // Only the start of the line is compared, since the number of distinct cells after it depends on
  // the instance.
  EXPECT_EQ(p.texts("legend")[0].rfind("instance " + i + ": 1000000 cells, ", 0), 0u);
  expect_fits(p, "raster");
  // Hexagons at full size would be about 2900 x 2100.
  cmd = bin_path("make_instance") + " blob --cells 2000 > " + i;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  p = picture(run_program("draw_answer", "", i).out);
  // Under the default limit 2000 cells are still drawn one by one, and this instance has no
  // repeats.
  EXPECT_EQ(hexagon_uses(p), 2000u);
  expect_fits(p, "hexagons");
  // The far family: one panel per corner.
  cmd = bin_path("make_instance") + " far --cells 100000 --seed 2 > " + i;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  r = run_program("draw_answer", "", i);
  EXPECT_LT(r.out.size(), size_t(3) << 20);
  p = picture(r.out);
  EXPECT_EQ(p.all("image").size(), 4u);
  EXPECT_EQ(p.texts("labels").size(), 4u);
  expect_fits(p, "far");
  // These files are large, so they are removed when the test is done.
  std::remove(i.c_str());
  std::remove(a.c_str());
}

// The legend counts what check_answer counts, for whole and cut answers
// (the second half of a valid answer leaves triangles), in every family.
TEST(DrawAnswer, LegendAgreesWithCheckAnswer) {
  int rows = 0;
  for (const char* family : {"blob", "tree", "repeats", "far", "sparse"})
    for (int seed = 1; seed <= 3; ++seed) {
      std::string i = scratch_dir() + "/agree.txt", a = scratch_dir() + "/agree.ans";
      std::string cmd = bin_path("make_instance") + " " + family + " --cells 300 --seed " + std::to_string(seed) +
                        " > " + i + " && " + bin_path("solve_sweep") + " < " + i + " > " + a;
      ASSERT_EQ(std::system(cmd.c_str()), 0);
      std::string whole = read_file(a);
      std::vector<std::string> lines;
      std::istringstream in(whole);
      for (std::string l; std::getline(in, l);) lines.push_back(l);
      std::string cut = std::to_string((lines.size() - 1) / 2) + "\n";
      for (size_t k = 1 + (lines.size() - 1) - (lines.size() - 1) / 2; k < lines.size(); ++k) cut += lines[k] + "\n";
      for (const std::string& text : {whole, cut}) {
        write_file(a, text);
        RunResult check = run_program("check_answer", "", i + " " + a);
        long long cells = 0, tris = 0, removed = 0, left = 0;
        // sscanf returns how many numbers it stored, so 4 means that the whole line had the
        // expected form.
        ASSERT_EQ(std::sscanf(check.out.c_str(), "cells %lld, triangles %lld, removed %lld, triangles left %lld", &cells,
                              &tris, &removed, &left),
                  4)
            << check.out;
        std::vector<std::string> legend = draw(i + " " + a).texts("legend");
        ASSERT_GE(legend.size(), 2u);
        // The text between the first ": " and the first " cell" is the count. This relies on a
        // scratch path that contains neither.
        EXPECT_EQ(legend[0].substr(legend[0].find(": ") + 2, legend[0].find(" cell") - legend[0].find(": ") - 2),
                  std::to_string(cells));
        // Without the final s the pattern fits both "1 triangle" and "5 triangles", and the comma
        // and space in front keep 15 from passing for 5.
        EXPECT_NE(legend[0].find(", " + std::to_string(tris) + " triangle"), std::string::npos) << legend[0];
        EXPECT_NE(legend[1].find(": " + std::to_string(removed) + " cell"), std::string::npos) << legend[1];
        EXPECT_NE(legend[1].find(", " + std::to_string(left) + " triangle"), std::string::npos) << legend[1];
        rows += left > 0;
      }
    }
  EXPECT_GT(rows, 0);  // some cut answers leave triangles
}

// One faulty command line with the exact message and exit status it must give. input is last and
// has a default, so a row can leave it out.
struct Bad {
  const char* name;
  std::string args;
  std::string err;
  int status;
  std::string input = "";
};

// A row as ctest lists it: its name and arguments.
void PrintTo(const Bad& b, std::ostream* os) { *os << b.name << ": draw_answer " << b.args; }

// Runs while gtest registers the cases, before the tests themselves, and the files must still hold
// the same text when the cases run; keep their names apart from those other tests write. Faults in
// the arguments end in the hint about --help and give status 2, faults in files give status 1
// without the hint.
std::vector<Bad> bad_rows() {
  std::string i = file("ok.txt", inst(kHex)), a = file("ok.ans", "1\n0 0\n");
  std::string e = "draw_answer: error: ";
  std::string see = " (see --help)\n";
  return {
      {"no_operand", "", e + "expected INSTANCE [ANSWER]" + see, 2},
      {"three_operands", i + " " + a + " " + a, e + "unexpected argument '" + a + "': at most 2 files" + see, 2},
      {"unknown_option", i + " --colour", e + "unknown option '--colour'" + see, 2},
      {"diff_alone", i + " --diff " + a, e + "--diff needs a first ANSWER to compare with" + see, 2},
      {"output_without_file", i + " -o", e + "-o needs a value FILE" + see, 2},
      {"output_empty", i + " -o=", e + "-o needs a FILE" + see, 2},
      {"output_twice", i + " -o x -o y", e + "-o is given twice" + see, 2},
      {"max_cells_word", i + " --max-cells many",
       e + "--max-cells must be a whole number from 0 to 2147483647, not 'many'" + see, 2},
      {"max_cells_negative", i + " --max-cells -1",
       e + "--max-cells must be a whole number from 0 to 2147483647, not '-1'" + see, 2},
      {"max_cells_huge", i + " --max-cells 2147483648",
       e + "--max-cells must be a whole number from 0 to 2147483647, not '2147483648'" + see, 2},
      {"stdin_twice", "- -", e + "standard input ('-') can be read only once" + see, 2},
      {"missing_instance", "/nonexistent/i.txt", e + "cannot open '/nonexistent/i.txt': No such file or directory\n", 1},
      {"directory", scratch_dir(), e + "cannot read '" + scratch_dir() + "': Is a directory\n", 1},
      {"negative_n", file("neg.txt", "-3 0 0\n"), e + scratch_dir() + "/neg.txt: the cell count -3 is negative\n", 1},
      {"missing_answer", i + " /nonexistent/a", e + "cannot open '/nonexistent/a': No such file or directory\n", 1},
      {"malformed_answer", i + " " + file("m.ans", "2\n0 0\n1 x\n"),
       e + scratch_dir() + "/m.ans: line 3 is not a cell 'x y'\n", 1},
      {"empty_answer", i + " " + file("e.ans", ""), e + scratch_dir() + "/e.ans: the answer is empty\n", 1},
      {"empty_stdin_answer", i + " -", e + "standard input: the answer is empty\n", 1},
      {"malformed_second", i + " " + a + " --diff " + file("m2.ans", "1\n0 0"),
       e + scratch_dir() + "/m2.ans: the last line has no line feed\n", 1},
      {"output_nowhere", i + " -o /nonexistent/p.svg",
       e + "cannot write '/nonexistent/p.svg': No such file or directory\n", 1},
      {"output_full", i + " -o /dev/full", e + "cannot write '/dev/full': No space left on device\n", 1},
  };
}

class DrawAnswerBad : public testing::TestWithParam<Bad> {};

TEST_P(DrawAnswerBad, OneLineAndNothingWritten) {
  const Bad& b = GetParam();
  RunResult r = run_program("draw_answer", b.input, b.args);
  // Whatever the fault, not even the start of a picture may reach standard output.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, b.err);
  EXPECT_EQ(r.status, b.status);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DrawAnswerBad, testing::ValuesIn(bad_rows()),
                         [](const testing::TestParamInfo<Bad>& i) { return std::string(i.param.name); });

TEST(DrawAnswer, OutputFileHelpAndVersion) {
  std::string i = file("o.txt", inst(kHex)), out = scratch_dir() + "/o.svg";
  RunResult r = run_program("draw_answer", "", "-o " + out + " " + i);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(picture(read_file(out)).all("use").size(), 7u);
  // An input that cannot be read leaves no file behind.
  std::remove(out.c_str());
  r = run_program("draw_answer", "", "-o " + out + " /nonexistent/i.txt");
  EXPECT_EQ(r.status, 1);
  // An empty text alone would not tell an empty file from a missing one, so access checks that the
  // path doesn't exist. The remove before the run clears the picture written above.
  EXPECT_EQ(read_file(out), "");
  EXPECT_NE(access(out.c_str(), F_OK), 0);
  // The instance on standard input.
  r = run_program("draw_answer", inst(kHex), "-");
  EXPECT_EQ(picture(r.out).texts("legend")[0], "instance standard input: 7 cells, 7 distinct, 6 triangles");

  r = run_program("draw_answer", "", "--version");
  EXPECT_EQ(r.out, "draw_answer 1.0.0\n");
  EXPECT_EQ(r.status, 0);
  r = run_program("draw_answer", "", "--help");
  EXPECT_EQ(r.out.rfind("usage: draw_answer [OPTIONS] INSTANCE [ANSWER]", 0), 0u);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // The first pair spells out its type so that the list has one; the others follow it. Each row
  // covers a different output, the picture, the help and the version.
  for (auto [args, err] : {std::pair<std::string, std::string>{i, "cannot write the picture"},
                           {"--help", "cannot write to standard output"},
                           {"--version", "cannot write to standard output"}}) {
    // Every write to /dev/full fails as on a full disk. The shell sends the messages to a file,
    // because standard output is taken by the device.
    std::string cmd = bin_path("draw_answer") + " " + args + " > /dev/full 2> " + scratch_dir() + "/full.err";
    int rc = std::system(cmd.c_str());
    // std::system returns a wait status, from which the macro takes the exit code.
    EXPECT_EQ(WEXITSTATUS(rc), 1) << args;
    EXPECT_EQ(read_file(scratch_dir() + "/full.err"), "draw_answer: error: " + err + ": No space left on device\n");
  }
}

}  // namespace
