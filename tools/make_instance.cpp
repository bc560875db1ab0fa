// make_instance: writes a seeded instance (or a list of values) to standard
// output. The generator is splitmix64 with integer-only draws, so a seed
// gives the same bytes everywhere. O(n).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "lattice/io.h"
#include "programs/cli.h"

using namespace tri;

namespace {

const char kHelp[] =
    "usage: make_instance FAMILY --cells N [--seed S] [--density D] [--radius R] [--order raster|random]\n"
    "Writes a seeded instance to standard output. Families:\n"
    "  blob     cells inside a hexagon, each kept with probability D (0.6)\n"
    "  sparse   cells scattered over a square at density D (0.05)\n"
    "  rows     a full band of rows R cells wide (1000; for N up to 1000 the\n"
    "           square root of N, rounded up, so that small bands have triangles)\n"
    "  tree     clusters of triangles joined by chains of bridges up to R long (12)\n"
    "  ring     a hexagonal ring two cells thick, the outer one cut short\n"
    "  repeats  a blob in which a share D (0.3) of the positions repeat earlier cells\n"
    "  far      four blobs at the corners of the 32-bit range, clipped by its edges\n"
    "  rhombus  the R by R rhombus, each cell kept with probability D (1)\n"
    "  hexagon  the hexagon of radius R (3R(R+1)+1 cells), each cell kept with\n"
    "           probability D (1)\n"
    "  snake    a band R cells wide (2 to 4, drawn) winding up and down\n"
    "  bands    straight bands R cells wide (each 2 to 4, drawn) in the three\n"
    "           directions, crossing where they meet\n"
    "  unions   triangles of side 2 to R (30, drawn), pointing either way, over\n"
    "           a rhombus of twice N positions; where they overlap the cells\n"
    "           count once\n"
    "  values   N values for count_range, up to R (1000000000)\n"
    "rhombus and hexagon take --radius R or --cells N: without R, the smallest that\n"
    "holds N cells; with both, at most N cells. Seed 1 (the default) gives rows,\n"
    "ring, rhombus and hexagon at their plain place and size; other seeds move\n"
    "them, draw where a band of rows starts in its first row (and, above 1000\n"
    "cells without R, its width from 501 to 1000) and draw the radius of ring\n"
    "(up to half again) and where each ring starts.\n"
    "N is 0 to 2147483647, S 0 to 18446744073709551615 (1), D a decimal number\n"
    "from 0.000001 to 1, R 1 to 2147483647. The same arguments give the same\n"
    "bytes on every platform.\n"
    "Options:\n"
    "  --cells N       how many cells (or values); required\n"
    "  --seed S        the seed\n"
    "  --density D     the density or share of the family, above\n"
    "  --radius R      the width, length or radius of the family, above\n"
    "  --order raster|random\n"
    "                  the cells row by row, or shuffled (raster)\n"
    "  --help, --version\n"
    "Exit status: 0 written, 1 too many cells for memory or a failed write, 2 bad\n"
    "arguments.\n"
    "Examples:\n"
    "  make_instance blob --cells 100000 > blob.txt\n"
    "  make_instance tree --cells 10000 --seed 2 --order random | solve_best\n";

struct Rng {
  uint64_t s;
};

uint64_t next(Rng& r) {
  uint64_t z = (r.s += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

uint64_t below(Rng& r, uint64_t m) { return m ? next(r) % m : 0; }  // slight bias is fine here
// True with probability p, p given in millionths.
bool chance(Rng& r, uint64_t ppm) { return below(r, 1000000) < ppm; }

struct Options {
  std::string family;
  int64_t cells = -1;
  uint64_t seed = 1;
  double density = -1;
  int64_t radius = -1;
  bool random_order = false;
};

// The last value given for a text option, or "" when it was not given.
std::string text_option(const Args& a, const std::string& option) {
  std::string v;
  for (const auto& [k, value] : a.given)
    if (k == option) v = value;
  return v;
}

// A decimal number (digits, point, exponent; no "nan" or "inf") in
// [0.000001, 1]: the draws are in millionths, so a smaller density would
// keep no cell and a blob would grow for ever.
double density(const std::string& s) {
  bool ok = !s.empty() && ((s[0] >= '0' && s[0] <= '9') || s[0] == '.');
  for (char c : s) ok = ok && std::strchr("0123456789.eE+-", c) != nullptr;
  char* end = nullptr;
  double d = ok ? std::strtod(s.c_str(), &end) : 0;
  if (!ok || *end || !(d >= 1e-6 && d <= 1)) usage("--density must be a number from 0.000001 to 1, not '" + s + "'");
  return d;
}

const char* const kFamilies[] = {"blob",    "sparse",  "rows",  "tree",  "ring", "repeats",
                                 "far",     "rhombus", "hexagon", "snake", "bands", "unions", "values"};

bool sized_by_radius(const std::string& family) { return family == "rhombus" || family == "hexagon"; }

// Positions of a rhombus of side R or a hexagon of radius R; below 2^64 for
// every R up to 2^31 - 1.
uint64_t positions(bool hex, int64_t R) {
  uint64_t u = uint64_t(R);
  return hex ? 3 * u * (u + 1) + 1 : u * u;
}

// Cells of a hexagon of radius R around (cx, cy) in raster order, each kept
// with probability ppm, clipped to the 32-bit range; stops at limit.
void hexagon(Rng& r, int64_t cx, int64_t cy, int64_t R, uint64_t ppm, size_t limit, std::vector<Cell>& out) {
  for (int64_t dy = -R; dy <= R && out.size() < limit; ++dy)
    for (int64_t dx = std::max(-R, -R - dy); dx <= std::min(R, R - dy) && out.size() < limit; ++dx) {
      int64_t x = cx + dx, y = cy + dy;
      if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
      if (chance(r, ppm)) out.push_back({int32_t(x), int32_t(y)});
    }
}

int64_t radius_for(size_t n, double density) {
  // A hexagon of radius R holds 3R^2 + 3R + 1 cells.
  return int64_t(std::ceil(std::sqrt(double(n) / density / 3.0))) + 2;
}

// The R by R rhombus from (0, 0) or the hexagon of radius R around it, in
// raster order, each cell kept with probability ppm; stops at limit.
void region(Rng& r, bool hex, int64_t R, uint64_t ppm, size_t limit, std::vector<Cell>& out) {
  if (hex) return hexagon(r, 0, 0, R, ppm, limit, out);
  for (int64_t y = 0; y < R && out.size() < limit; ++y)
    for (int64_t x = 0; x < R && out.size() < limit; ++x)
      if (chance(r, ppm)) out.push_back({int32_t(x), int32_t(y)});
}

// Seeds other than 1 move a shape by up to 1000 cells each way, less where
// that would leave the 32-bit range (a band one cell wide can reach it).
void move(Rng& r, std::vector<Cell>& xy) {
  int64_t d[2] = {int64_t(below(r, 2001)) - 1000, int64_t(below(r, 2001)) - 1000};
  int64_t low[2] = {INT32_MAX, INT32_MAX}, high[2] = {INT32_MIN, INT32_MIN};
  for (Cell c : xy) {
    low[0] = std::min<int64_t>(low[0], c.x), high[0] = std::max<int64_t>(high[0], c.x);
    low[1] = std::min<int64_t>(low[1], c.y), high[1] = std::max<int64_t>(high[1], c.y);
  }
  for (int k = 0; k < 2; ++k)
    d[k] = std::clamp(d[k], std::min<int64_t>(0, INT32_MIN - low[k]), std::max<int64_t>(0, INT32_MAX - high[k]));
  for (Cell& c : xy) c = {int32_t(c.x + d[0]), int32_t(c.y + d[1])};
}

// A band w cells wide: rows of w cells, each one row up (same x) or down
// (one x further) from the last, turning every 1 to 8w rows. Each row lies
// half a cell further right than the last, so the band never meets itself
// away from a turn, and a row shares at most its start with the last one on
// the same line: each adds a cell, the cells stay within +-n.
void snake(Rng& r, size_t n, int64_t w, std::vector<Cell>& out) {
  std::unordered_map<int64_t, int64_t> end;  // the last x written on each line
  int64_t x = 0, y = 0, arm = 0;
  bool up = chance(r, 500000);
  while (out.size() < n) {
    auto at = end.find(y);
    int64_t from = at == end.end() ? x : std::max(x, at->second + 1);
    int64_t to = std::min(x + w - 1, from + int64_t(n - out.size()) - 1);
    for (int64_t c = from; c <= to; ++c) out.push_back({int32_t(c), int32_t(y)});
    end[y] = to;
    if (--arm < 0) up = !up, arm = int64_t(below(r, uint64_t(8 * w)));
    if (up) ++y;
    else ++x, --y;
  }
}

// Straight bands, each 2 to 4 cells wide (or w) and a quarter to all of the
// side long, in the three directions over a rhombus of eight times n
// positions; where they cross the cells count once. Raster order.
void bands(Rng& r, size_t n, int64_t w, std::vector<Cell>& out) {
  int64_t side = int64_t(std::ceil(std::sqrt(8.0 * double(n)))) + 4;
  std::vector<bool> on(size_t(side * side));
  const Offset along[3] = {{1, 0}, {0, 1}, {-1, 1}};
  for (size_t count = 0; count < n;) {
    int d = int(below(r, 3));
    Offset u = along[d], v = along[(d + 1) % 3];
    int64_t wide = w > 0 ? std::min(w, side) : 2 + int64_t(below(r, 3));
    int64_t len = side / 4 + 1 + int64_t(below(r, uint64_t(side - side / 4)));
    int64_t x0 = int64_t(below(r, uint64_t(side))), y0 = int64_t(below(r, uint64_t(side)));
    for (int64_t t = 0; t < len && count < n; ++t)
      for (int64_t k = 0; k < wide && count < n; ++k) {
        int64_t x = x0 + t * u.dx + k * v.dx, y = y0 + t * u.dy + k * v.dy;
        if (x < 0 || x >= side || y < 0 || y >= side || on[size_t(y * side + x)]) continue;
        on[size_t(y * side + x)] = true;
        ++count;
      }
  }
  for (int64_t y = 0; y < side; ++y)
    for (int64_t x = 0; x < side; ++x)
      if (on[size_t(y * side + x)]) out.push_back({int32_t(x), int32_t(y)});
}

// Big triangles of side 2 to w (drawn per triangle), each the cells (x0 + i,
// y0 + j) or (x0 - i, y0 - j) with i + j below its side, over a rhombus of
// twice n positions; where they overlap the cells count once. Overlapping
// triangles make dense patches with ragged edges. Raster order.
void unions(Rng& r, size_t n, int64_t w, std::vector<Cell>& out) {
  int64_t side = int64_t(std::ceil(std::sqrt(2.0 * double(n)))) + 4;
  std::vector<bool> on(size_t(side * side));
  for (size_t count = 0; count < n;) {
    int64_t s = 2 + int64_t(below(r, uint64_t(std::max<int64_t>(w, 2) - 1)));
    int64_t turn = chance(r, 500000) ? 1 : -1;
    int64_t x0 = int64_t(below(r, uint64_t(side))), y0 = int64_t(below(r, uint64_t(side)));
    for (int64_t i = 0; i < s && count < n; ++i)
      for (int64_t j = 0; i + j < s && count < n; ++j) {
        int64_t x = x0 + turn * i, y = y0 + turn * j;
        if (x < 0 || x >= side || y < 0 || y >= side || on[size_t(y * side + x)]) continue;
        on[size_t(y * side + x)] = true;
        ++count;
      }
  }
  for (int64_t y = 0; y < side; ++y)
    for (int64_t x = 0; x < side; ++x)
      if (on[size_t(y * side + x)]) out.push_back({int32_t(x), int32_t(y)});
}

void blob(Rng& r, size_t n, double density, int64_t cx, int64_t cy, std::vector<Cell>& out) {
  size_t goal = out.size() + n;
  int64_t R = radius_for(n, density);
  uint64_t ppm = uint64_t(density * 1e6);
  while (out.size() < goal) {
    size_t before = out.size();
    hexagon(r, cx, cy, R, ppm, goal, out);
    if (out.size() < goal) {  // clipped or unlucky: a larger hexagon
      out.resize(before);
      R = R * 5 / 4 + 1;
    }
  }
}

// The cells of every family but values, in raster order or the order the
// family builds them (tree, ring, snake).
void generate(const Options& o, Rng& r, size_t n, std::vector<Cell>& xy) {
  xy.reserve(n);
  if (o.family == "blob" || o.family == "repeats") {
    blob(r, n, o.density > 0 && o.family == "blob" ? o.density : 0.6, 0, 0, xy);
    if (o.family == "repeats") {
      uint64_t ppm = uint64_t((o.density > 0 ? o.density : 0.3) * 1e6);
      for (size_t i = 1; i < n; ++i)
        if (chance(r, ppm)) xy[i] = xy[below(r, i)];
    }
  } else if (o.family == "sparse") {
    double d = o.density > 0 ? o.density : 0.05;
    uint64_t side = uint64_t(std::ceil(std::sqrt(double(n) / d))) + 1;
    for (size_t i = 0; i < n; ++i) xy.push_back({int32_t(below(r, side)), int32_t(below(r, side))});
  } else if (o.family == "rows") {
    int64_t width = o.radius > 0 ? o.radius : 1000;
    if (o.radius < 0 && n <= 1000)  // one row would hold no triangle
      for (width = 1; size_t(width * width) < n;) ++width;
    int64_t start = 0;  // cells missing from the first row
    if (o.seed != 1) {
      if (o.radius < 0 && n > 1000) width = 501 + int64_t(below(r, 500));
      start = int64_t(below(r, uint64_t(width)));
    }
    for (size_t i = 0; i < n; ++i) {
      int64_t j = int64_t(i) + start;
      xy.push_back({int32_t(j % width), int32_t(j / width)});
    }
    if (o.seed != 1) move(r, xy);
  } else if (o.family == "tree") {
    int64_t chain = o.radius > 0 ? o.radius : 12;
    std::vector<Cell> hubs{{0, 0}};
    Cell at{0, 0};
    while (xy.size() < n) {
      // A cluster: a cell with its six neighbours (six triangles).
      for (int d = -1; d < 6 && xy.size() < n; ++d) {
        Cell q = at;
        if (d < 0 || around(at, d, q)) xy.push_back(q);
      }
      hubs.push_back(at);
      if (chance(r, 100000)) at = hubs[below(r, hubs.size())];  // mostly deeper, sometimes a branch
      int d = int(below(r, 6));
      int64_t len = 3 + int64_t(below(r, uint64_t(chain)));
      Cell q;
      around(at, d, q), around(q, d, at);
      for (int64_t k = 0; k < len && xy.size() < n; ++k) {
        if (!around(at, d, q)) break;
        at = q;
        xy.push_back(at);
        if (k + 1 < len && chance(r, 300000)) d = (d + (chance(r, 500000) ? 1 : 5)) % 6;
      }
      around(at, d, q), around(q, d, at);
    }
  } else if (o.family == "ring") {
    int64_t R = std::max<int64_t>(2, int64_t(n / 12) + 1);
    if (o.seed != 1) R += int64_t(below(r, uint64_t(R / 2 + 1)));
    for (int64_t ring = R; ring <= R + 1; ++ring) {
      size_t first = xy.size();
      Cell c{int32_t(-ring), int32_t(ring)};  // walk the six sides of the hexagon
      for (int side = 0; side < 6; ++side)
        for (int64_t k = 0; k < ring; ++k) {
          xy.push_back(c);
          Cell q;
          around(c, (side + 1) % 6, q);
          c = q;
        }
      if (o.seed != 1)  // start the ring elsewhere: the cut falls elsewhere
        std::rotate(xy.begin() + ptrdiff_t(first), xy.begin() + ptrdiff_t(first + below(r, xy.size() - first)),
                    xy.end());
    }
    if (xy.size() > n) xy.resize(n);
    while (xy.size() < n) xy.push_back(xy[below(r, xy.size())]);
    if (o.seed != 1) move(r, xy);
  } else if (sized_by_radius(o.family)) {
    bool hex = o.family == "hexagon";
    double d = o.density > 0 ? o.density : 1;
    int64_t R = o.radius;
    if (R < 0)  // the smallest that holds n cells, larger while the draws fall short
      for (R = 1; double(positions(hex, R)) * d < double(n);) ++R;
    for (;; ++R) {
      region(r, hex, R, uint64_t(d * 1e6), n, xy);
      if (o.radius > 0 || xy.size() >= n) break;
      xy.clear();
    }
    if (o.seed != 1) move(r, xy);
  } else if (o.family == "snake") {
    snake(r, n, o.radius > 0 ? o.radius : 2 + int64_t(below(r, 3)), xy);
  } else if (o.family == "bands") {
    bands(r, n, o.radius, xy);
  } else if (o.family == "unions") {
    unions(r, n, o.radius > 0 ? o.radius : 30, xy);
  } else if (o.family == "far") {
    const int64_t corners[4][2] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}};
    for (int k = 0; k < 4; ++k) blob(r, n / 4 + (size_t(k) < n % 4), 0.6, corners[k][0], corners[k][1], xy);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Args a = start(argc, argv, "make_instance", kHelp,
                 {{"--cells", "N"}, {"--seed", "S"}, {"--density", "D"}, {"--radius", "R"}, {"--order", "O"}}, 2);
  if (a.operands.size() > 1) usage("unexpected argument '" + a.operands[1] + "': one family only");
  Options o;
  if (!a.operands.empty()) o.family = a.operands[0];
  if (given(a, "--cells")) o.cells = int64_t(number_option(a, "--cells", 0, 0, INT32_MAX));
  o.seed = number_option(a, "--seed", 1, 0, UINT64_MAX);
  if (given(a, "--density")) o.density = density(text_option(a, "--density"));
  if (given(a, "--radius")) o.radius = int64_t(number_option(a, "--radius", 1, 1, INT32_MAX));
  std::string order = text_option(a, "--order");
  if (given(a, "--order") && order != "raster" && order != "random")
    usage("--order must be raster or random, not '" + order + "'");
  o.random_order = order == "random";
  if (o.family.empty()) usage("no family given");
  if (std::find(std::begin(kFamilies), std::end(kFamilies), o.family) == std::end(kFamilies))
    usage("unknown family '" + o.family + "'");
  bool by_radius = sized_by_radius(o.family) && o.radius > 0;
  if (o.cells < 0 && !by_radius)
    usage(sized_by_radius(o.family) ? "--cells N or --radius R is required" : "--cells N is required");
  size_t n = size_t(o.cells);
  // A region sized by its radius holds at most its positions (or N).
  uint64_t most = by_radius ? positions(o.family == "hexagon", o.radius) : 0;
  if (by_radius && (o.cells < 0 || most < n)) {
    n = size_t(most);
    if (n > cell_limit())
      fail("--radius " + std::to_string(o.radius) + " gives up to " + std::to_string(n) +
           " cells, more than this machine can hold (" + std::to_string(cell_limit()) + " cells)");
  }
  Rng r{o.seed * 0x2545f4914f6cdd1dull + 12345};
  Writer w;
  if (o.family == "values") {
    int64_t top = o.radius > 0 ? o.radius : 1000000000;
    put_count(w, n);
    for (size_t i = 0; i < n && !w.err; ++i) {
      put_int(w, int64_t(below(r, uint64_t(top + top / 10 + 1))) - top / 10);
      put_text(w, i + 1 == n || i % 16 == 15 ? "\n" : " ", 1);
    }
    finish(w, "values");
    return 0;
  }
  // The cells are held before they are written (for --order random): refuse
  // a count the machine cannot hold rather than be killed half-way.
  if (n > cell_limit())
    fail("--cells " + std::to_string(n) + " is more than this machine can hold (" + std::to_string(cell_limit()) +
         " cells)");
  std::vector<Cell> xy;
  try {
    generate(o, r, n, xy);
  } catch (const std::bad_alloc&) {
    fail("not enough memory for " + std::to_string(n) + " cells");
  }
  if (o.random_order)
    for (size_t i = xy.size(); i > 1; --i) std::swap(xy[i - 1], xy[below(r, i)]);
  put_count(w, xy.size());
  w.len--;  // the header goes on one line
  put_text(w, " 0 0.5\n", 7);
  for (size_t i = 0; i < xy.size() && !w.err; ++i) put_cell(w, xy[i]);  // stop at a failed write
  finish(w, "instance");
  return 0;
}
