// draw_answer's picture in a real browser: headless Chromium renders the SVG
// of a small instance to PNG, and the colours at the centre of a kept cell,
// of a removed cell and of a triangle left, and of raster pixels, are the
// picture's; large pictures fit a 1200 x 900 window with their text boxes
// (as laid out by the browser) apart and inside; a single triangle left in
// a raster of a million cells shows in the screenshot. Skipped, with the
// reason, where Chromium or zlib is missing, except under CI.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/png_read.h"
#include "tests/run.h"
#include "tests/xml.h"

namespace {

// TRI_CHROMIUM, or chromium (or chromium-browser) on PATH; "" if none.
std::string find_chromium() {
  if (const char* set = std::getenv("TRI_CHROMIUM"); set && *set) return access(set, X_OK) == 0 ? set : "";
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::istringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');)
    for (const char* name : {"chromium", "chromium-browser"}) {
      std::string p = (dir.empty() ? "." : dir) + "/" + name;
      if (access(p.c_str(), X_OK) == 0) return p;
    }
  return "";
}

struct Shot {
  Image img;
  std::vector<XmlNode> svg;
};

// Draws the arguments' picture and renders it at its own size.
Shot render(const std::string& chromium, const std::string& args, const std::string& name) {
  Shot s;
  std::string dir = scratch_dir(), svg = dir + "/" + name + ".svg", png = dir + "/" + name + ".png";
  RunResult r = run_program("draw_answer", "", args + " -o " + svg);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string why;
  s.svg = parse_xml(read_file(svg), why);
  EXPECT_FALSE(s.svg.empty()) << why;
  if (s.svg.empty()) return s;
  std::string w = xml_attr(s.svg[0], "width"), h = xml_attr(s.svg[0], "height");
  // A fresh profile each time; --no-sandbox only where Chromium would not
  // start without it, as root.
  std::string cmd = "timeout 120 " + chromium +
                    " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                    " --disable-component-update --disable-sync --hide-scrollbars --force-device-scale-factor=1"
                    " --user-data-dir=" +
                    dir + "/profile-" + name + (geteuid() == 0 ? " --no-sandbox" : "") + " --window-size=" + w + "," +
                    h + " --screenshot=" + png + " file://" + svg + " > " + dir + "/chromium.log 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << read_file(dir + "/chromium.log");
  EXPECT_TRUE(read_png(read_file(png), s.img, why)) << why;
  EXPECT_EQ(std::to_string(s.img.w), w);
  return s;
}

std::vector<int> at(const Image& img, double x, double y) {
  size_t i = (size_t(y) * img.w + size_t(x)) * 4;
  if (i + 3 >= img.rgba.size()) return {};
  return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]};
}

// Within a few steps per channel, for the browser's colour handling.
void expect_colour(const std::vector<int>& got, const char* hex, const std::string& what) {
  unsigned v = unsigned(std::strtoul(hex + 1, nullptr, 16));
  std::vector<int> want = {int(v >> 16), int((v >> 8) & 255), int(v & 255)};
  ASSERT_EQ(got.size(), 3u) << what;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[size_t(k)], want[size_t(k)], 3) << what << " channel " << k;
}

std::string title(const std::vector<XmlNode>& n, const XmlNode& e) {
  for (int k : e.kids)
    if (n[size_t(k)].name == "title") return n[size_t(k)].text;
  return "";
}

const char kInstance[] = "7 0 0.5\n0 0\n-1 0\n0 -1\n1 -1\n1 0\n0 1\n-1 1\n";

// Chromium, or "" after a skip or failure when the test cannot run here (CI
// installs Chromium, so there a missing browser is a failure).
#define NEED_CHROMIUM(chromium)                                                                                \
  std::string chromium = find_chromium();                                                                     \
  if (chromium.empty() && std::getenv("CI")) FAIL() << "Chromium not found, and CI must run this test";      \
  if (chromium.empty())                                                                                        \
    GTEST_SKIP() << "Chromium not found (Debian: apt-get install chromium, or set TRI_CHROMIUM to its path): " \
                    "the picture was not checked in a browser";                                                \
  if (!kCanReadPng && std::getenv("CI")) FAIL() << "built without zlib, and CI must run this test";           \
  if (!kCanReadPng) GTEST_SKIP() << "built without zlib (Debian: zlib1g-dev): the screenshot cannot be read"

TEST(Browser, RendersTheColoursOfThePicture) {
  NEED_CHROMIUM(chromium);
  std::string i = scratch_dir() + "/hex.txt", a = scratch_dir() + "/hex.ans";
  write_file(i, kInstance);
  write_file(a, "1\n1 0\n");  // leaves four of the six triangles
  Shot s = render(chromium, i + " " + a, "hexagons");
  if (s.img.rgba.empty()) return;
  int checked = 0;
  for (const XmlNode& e : s.svg) {
    if (e.name == "use") {
      std::string cls = xml_attr(s.svg[size_t(e.parent)], "class");
      std::string cell = title(s.svg, e);
      double x = std::stod(xml_attr(e, "x")), y = std::stod(xml_attr(e, "y"));
      if (cell == "1 0") expect_colour(at(s.img, x, y), "#08519c", "removed cell 1 0"), ++checked;
      if (cell == "1 -1") expect_colour(at(s.img, x, y), "#c6dbef", "kept cell 1 -1"), ++checked;
    }
    if (e.name == "polygon" && xml_attr(s.svg[size_t(e.parent)], "class") == "left") {
      // The middle of the triangle's corners.
      std::istringstream pts(xml_attr(e, "points"));
      double sx = 0, sy = 0, x, y;
      char comma;
      while (pts >> x >> comma >> y) sx += x, sy += y;
      expect_colour(at(s.img, sx / 3, sy / 3), "#d55e00", "triangle " + title(s.svg, e)), ++checked;
    }
  }
  EXPECT_EQ(checked, 2 + 4);
  expect_colour(at(s.img, 2, 2), "#ffffff", "the background");

  // The raster of the same: one pixel per cell, scaled up without blur.
  s = render(chromium, i + " " + a + " --max-cells 0", "raster");
  if (s.img.rgba.empty()) return;
  for (const XmlNode& e : s.svg) {
    if (e.name != "image") continue;
    double x = std::stod(xml_attr(e, "x")), y = std::stod(xml_attr(e, "y"));
    double bw = std::stod(xml_attr(e, "width")) / 3, bh = std::stod(xml_attr(e, "height")) / 3;
    // Bins by plane x (2x + y + 2) / 2 and by rows from y = 1 down.
    auto bin = [&](int bx, int by) { return at(s.img, x + (bx + 0.5) * bw, y + (by + 0.5) * bh); };
    expect_colour(bin(2, 1), "#08519c", "the bin of removed cell 1 0");
    expect_colour(bin(1, 2), "#c6dbef", "the bin of kept cell 1 -1");
    ++checked;
  }
  // The mark over the bin of 0 0, anchor of a triangle left, in the middle.
  for (const XmlNode& e : s.svg)
    if (e.name == "use" && xml_attr(s.svg[size_t(e.parent)], "class") == "marks-1") {
      double x = std::stod(xml_attr(e, "x")), y = std::stod(xml_attr(e, "y"));
      expect_colour(at(s.img, x, y + 1), "#d55e00", "a mark of triangles left at " + std::to_string(x)), ++checked;
    }
  EXPECT_EQ(checked, 2 + 4 + 1 + 4);
}

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// The page's boxes of the picture and of each of its texts, as Chromium
// lays them out in a 1200 x 900 window: the SVG inline in a page whose
// script writes them into the document, which --dump-dom prints.
std::vector<Box> boxes(const std::string& chromium, const std::string& svg_path, const std::string& name,
                       std::string& why) {
  std::string dir = scratch_dir(), page = dir + "/" + name + ".html", svg = read_file(svg_path);
  svg.erase(0, svg.find("<svg"));
  write_file(page,
             "<!DOCTYPE html><html><body style=\"margin:0\">" + svg +
                 "<pre id=\"boxes\"></pre><script>\n"
                 "let out = '';\n"
                 "for (const e of [document.querySelector('svg'), ...document.querySelectorAll('svg text')]) {\n"
                 "  const b = e.getBoundingClientRect();\n"
                 "  out += `box ${b.left} ${b.top} ${b.width} ${b.height}\\n`;\n"
                 "}\n"
                 "document.getElementById('boxes').textContent = out;\n"
                 "</script></body></html>\n");
  std::string dom = dir + "/" + name + ".dom";
  std::string cmd = "timeout 120 " + chromium +
                    " --headless --disable-gpu --no-first-run --disable-background-networking --disable-sync"
                    " --user-data-dir=" +
                    dir + "/profile-" + name + (geteuid() == 0 ? " --no-sandbox" : "") +
                    " --window-size=1200,900 --dump-dom file://" + page + " > " + dom + " 2> " + dir + "/chromium.log";
  if (std::system(cmd.c_str()) != 0) return why = read_file(dir + "/chromium.log"), std::vector<Box>{};
  std::string text = read_file(dom), head = "<pre id=\"boxes\">";
  size_t from = text.find(head);
  if (from == std::string::npos) return why = "no boxes in the page", std::vector<Box>{};
  from += head.size();
  std::istringstream in(text.substr(from, text.find("</pre>", from) - from));
  std::vector<Box> out;
  for (std::string word; in >> word;) {
    Box b;
    if (word == "box" && in >> b.x >> b.y >> b.w >> b.h) out.push_back(b);
  }
  if (out.empty()) why = "no boxes in the page";
  return out;
}

TEST(Browser, LargePicturesFitTheWindowWithTheirTextApart) {
  NEED_CHROMIUM(chromium);
  const std::string dir = scratch_dir();
  // Hexagons of a blob, the four rasters of the far corners, and their
  // hexagons below the raster threshold.
  struct Case {
    const char* name;
    const char* make;
    const char* draw;
  } cases[] = {{"blob", "blob --cells 2000", ""},
               {"far-raster", "far --cells 100000", ""},
               {"far-hexagons", "far --cells 100000", " --max-cells 200000"},
               {"blob-diff", "blob --cells 200000", " A --diff B"}};
  for (const Case& c : cases) {
    std::string i = dir + "/" + c.name + ".txt", svg = dir + "/" + c.name + ".svg";
    std::string cmd = bin_path("make_instance") + " " + c.make + " > " + i + " && " + bin_path("solve_class") + " " +
                      i + " > " + dir + "/A && " + bin_path("solve_sweep") + " " + i + " > " + dir + "/B";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string draw = c.draw;
    if (!draw.empty() && draw[1] == 'A') draw = " " + dir + "/A --diff " + dir + "/B";
    RunResult r = run_program("draw_answer", "", i + draw + " -o " + svg);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string why;
    std::vector<Box> b = boxes(chromium, svg, c.name, why);
    ASSERT_GE(b.size(), 2u) << c.name << ": " << why;
    const Box& all = b[0];
    EXPECT_GT(all.w, 400) << c.name;
    EXPECT_LE(all.x + all.w, 1200) << c.name;
    EXPECT_LE(all.y + all.h, 900) << c.name;
    for (size_t k = 1; k < b.size(); ++k) {
      EXPECT_GE(b[k].x, all.x) << c.name << " text " << k;
      EXPECT_LE(b[k].x + b[k].w, all.x + all.w) << c.name << " text " << k << " cut off";
      EXPECT_LE(b[k].y + b[k].h, all.y + all.h) << c.name << " text " << k << " cut off";
      EXPECT_GE(b[k].h, 12) << c.name << " text " << k << " too small to read";
      for (size_t j = 1; j < k; ++j) {
        bool apart = b[k].x >= b[j].x + b[j].w || b[j].x >= b[k].x + b[k].w || b[k].y >= b[j].y + b[j].h ||
                     b[j].y >= b[k].y + b[k].h;
        EXPECT_TRUE(apart) << c.name << ": texts " << j << " and " << k << " overlap";
      }
    }
  }
}

// A full band of a million cells with one triangle left in its middle:
// the screenshot shows the mark there, and nothing of its colour elsewhere
// below the legend.
TEST(Browser, OneTriangleLeftShowsInAMillionCellRaster) {
  NEED_CHROMIUM(chromium);
  const std::string dir = scratch_dir();
  // Around 500 500 only the neighbours in directions 3 and 4 are there, so
  // it lies in one triangle; every other triangle holds a removed cell of
  // colour class 0.
  std::string inst, answer;
  size_t n = 0, k = 0;
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1000; ++x) {
      if (y == 500 && x == 499) continue;
      if (y == 499 && (x == 500 || x == 501)) continue;
      if (y == 501 && x == 499) continue;
      std::string line = std::to_string(x) + " " + std::to_string(y) + "\n";
      inst += line, ++n;
      if (((y - x) % 3 + 3) % 3 == 0 && !(x == 500 && y == 500)) answer += line, ++k;
    }
  write_file(dir + "/band.txt", std::to_string(n) + " 0 0.5\n" + inst);
  write_file(dir + "/band.ans", std::to_string(k) + "\n" + answer);
  Shot s = render(chromium, dir + "/band.txt " + dir + "/band.ans", "band");
  if (s.img.rgba.empty()) return;
  double w = std::stod(xml_attr(s.svg[0], "width")), vw = 0;
  std::istringstream box(xml_attr(s.svg[0], "viewBox"));
  box >> vw >> vw >> vw;
  const double z = w / vw;
  std::vector<const XmlNode*> marks;
  double legend_bottom = 0;
  for (const XmlNode& e : s.svg) {
    if (e.name == "use" && xml_attr(s.svg[size_t(e.parent)], "class") == "marks-1") marks.push_back(&e);
    if (e.name == "image") legend_bottom = std::stod(xml_attr(e, "y")) * z;
    if (e.name == "text" && e.text.find("triangle left: ") == 0) {
      EXPECT_EQ(e.text, "triangle left: 1");
    }
  }
  ASSERT_EQ(marks.size(), 1u);
  double mx = std::stod(xml_attr(*marks[0], "x")) * z, my = std::stod(xml_attr(*marks[0], "y")) * z;
  size_t near = 0, far = 0;
  for (uint32_t y = uint32_t(legend_bottom); y < s.img.h; ++y)
    for (uint32_t x = 0; x < s.img.w; ++x) {
      std::vector<int> c = at(s.img, x, y);
      bool hit = std::abs(c[0] - 0xd5) <= 12 && std::abs(c[1] - 0x5e) <= 12 && std::abs(c[2] - 0x00) <= 12;
      if (!hit) continue;
      (std::hypot(x - mx, y - my) <= 12 ? near : far) += 1;
    }
  EXPECT_GE(near, 20u) << "the mark at " << mx << " " << my << " is not seen";
  EXPECT_EQ(far, 0u);
}

}  // namespace
