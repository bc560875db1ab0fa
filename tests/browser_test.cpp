// draw_answer's picture in a real browser: headless Chromium renders the SVG
// of a small instance to PNG, and the colours at the centre of a kept cell,
// of a removed cell and of a triangle left, and of raster pixels, are the
// picture's. Skipped, with the reason, where Chromium or zlib is missing,
// except under CI.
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

TEST(Browser, RendersTheColoursOfThePicture) {
  std::string chromium = find_chromium();
  // CI installs Chromium, so there a missing browser is a failure.
  if (chromium.empty() && std::getenv("CI")) FAIL() << "Chromium not found, and CI must run this test";
  if (chromium.empty())
    GTEST_SKIP() << "Chromium not found (Debian: apt-get install chromium, or set TRI_CHROMIUM to its path): "
                    "the picture was not checked in a browser";
  if (!kCanReadPng && std::getenv("CI")) FAIL() << "built without zlib, and CI must run this test";
  if (!kCanReadPng) GTEST_SKIP() << "built without zlib (Debian: zlib1g-dev): the screenshot cannot be read";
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
      expect_colour(at(s.img, sx / 3, sy / 3), "#e31a1c", "triangle " + title(s.svg, e)), ++checked;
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
    expect_colour(bin(1, 1), "#e31a1c", "the bin of 0 0, anchor of a triangle left");
    expect_colour(bin(1, 2), "#c6dbef", "the bin of kept cell 1 -1");
    ++checked;
  }
  EXPECT_EQ(checked, 2 + 4 + 1);
}

}  // namespace
