// The raster picture: one bin size for every panel, about kRasterPixels
// bins in all, each one pixel of an embedded PNG in the mean colour of its
// cells, clear where empty; above it a vector mark where triangles are left,
// at most one per mark-sized square of the screen, so that a single one
// shows at any size. O(D + bins) for D cells; at most about 1.5 MB of
// bins and 0.6 MB of marks per answer.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "draw/page.h"
#include "draw/png.h"
#include "lattice/walk.h"

namespace tri::draw {

namespace {

struct Rgb {
  double r, g, b;
};

Rgb rgb(const char* hex) {
  unsigned v = unsigned(std::strtoul(hex + 1, nullptr, 16));
  return {double(v >> 16), double((v >> 8) & 255), double(v & 255)};
}

// The bins of one raster panel: bw cells of plane width by bh rows each.
struct Grid {
  int64_t bw = 1, bh = 1, nx = 1, ny = 1;
  double scale = 1;  // pixels on screen per bin across
  size_t first = 0;  // its first bin in the shared arrays
};

// The marks of the bins where an answer leaves triangles: the first such
// bin of each square of kMark screen pixels gets one, at its centre, titled
// with the first anchor of such a triangle in the bin; a filled one pointing
// up for the first answer, a hollow one pointing down for the second, so
// that both show where both leave triangles. anchor holds two per bin.
void put_marks(std::string& o, const Scene& s, const Panels& p, const std::vector<Grid>& grid,
               const std::vector<Place>& at, const Page& page, const std::vector<uint8_t>& mark,
               const std::vector<Cell>& anchor) {
  const double z = page.zoom, size = kMark * z;
  o += "<defs><path id=\"m1\" d=\"M0 ";
  num(o, -6 * z), o += 'L', num(o, 5.2 * z), o += ' ', num(o, 3 * z), o += 'H', num(o, -5.2 * z);
  o += "Z\"/><path id=\"m2\" d=\"M0 ";
  num(o, 6 * z), o += 'L', num(o, 5.2 * z), o += ' ', num(o, -3 * z), o += 'H', num(o, -5.2 * z);
  o += "Z\"/></defs>\n";
  for (int k = 0; k < s.answers; ++k) {
    std::vector<std::vector<size_t>> taken(p.list.size());  // a bin + 1 per square, 0 for none
    std::vector<size_t> across(p.list.size());
    for (size_t i = 0; i < p.list.size(); ++i) {
      const Grid& g = grid[i];
      across[i] = size_t(std::ceil(at[i].w / size)) + 1;
      taken[i].assign(across[i] * (size_t(std::ceil(at[i].h / size)) + 1), 0);
      for (size_t b = 0; b < size_t(g.nx * g.ny); ++b) {
        if (!(mark[g.first + b] & left_by(k))) continue;
        double x = (double(b % size_t(g.nx)) + 0.5) * at[i].w / double(g.nx);
        double y = (double(b / size_t(g.nx)) + 0.5) * at[i].h / double(g.ny);
        size_t& t = taken[i][size_t(y / size) * across[i] + size_t(x / size)];
        if (t == 0) t = b + 1;
      }
    }
    o += "<g class=\"marks-" + std::to_string(k + 1) + "\"";
    if (k == 0)
      o += " fill=\"" + std::string(kRed) + "\" stroke=\"#000\"";
    else
      o += " fill=\"none\" stroke=\"" + std::string(kRed) + "\"";
    attr(o, "stroke-width", (k == 0 ? 1 : 2) * z);
    o += ">\n";
    for (size_t i = 0; i < p.list.size(); ++i) {
      const Grid& g = grid[i];
      for (size_t t : taken[i]) {
        if (t-- == 0) continue;
        o += "<use href=\"#m" + std::to_string(k + 1) + "\"";
        attr(o, "x", at[i].left + (double(t % size_t(g.nx)) + 0.5) * at[i].w / double(g.nx));
        attr(o, "y", at[i].top + (double(t / size_t(g.nx)) + 0.5) * at[i].h / double(g.ny));
        o += "><title>triangle left at " + cell_text(anchor[2 * (g.first + t) + size_t(k)]) + "</title></use>\n";
      }
    }
    o += "</g>\n";
  }
}

}  // namespace

std::string raster(const Scene& s, const Names& names, const Panels& p, const std::vector<size_t>& per_kind) {
  // One bin size for all panels, so that they keep their true sizes: about
  // kRasterPixels bins in all.
  double area = 0;
  int64_t most = 1;
  for (const Panel& q : p.list) area += (double(q.hi - q.lo) / 2 + 1) * (double(int64_t(q.top) - q.bottom) + 1);
  int64_t bw = std::max<int64_t>(1, int64_t(std::ceil(std::sqrt(area * std::sqrt(3.0) / 2 / double(kRasterPixels)))));
  int64_t bh = 1;
  std::vector<Grid> grid(p.list.size());
  // The estimate misses for long thin panels: widen the bins until the
  // count fits.
  size_t bins = 0;
  for (;; bw += (bw + 3) / 4) {
    bh = std::max<int64_t>(1, std::llround(double(bw) * 2 / std::sqrt(3.0)));
    bins = 0, most = 1;
    for (size_t i = 0; i < p.list.size(); ++i) {
      const Panel& q = p.list[i];
      Grid& g = grid[i];
      g.bw = bw, g.bh = bh;
      g.nx = (q.hi - q.lo) / (2 * bw) + 1;
      g.ny = (int64_t(q.top) - q.bottom) / bh + 1;
      g.first = bins;
      bins += size_t(g.nx * g.ny);
      most = std::max({most, g.nx, g.ny});
    }
    if (bins <= kRasterPixels + kRasterPixels / 4) break;
  }
  for (Grid& g : grid) g.scale = std::clamp(std::floor(640.0 / double(most)), 1.0, 16.0);
  // Floor division by the bin size through a reciprocal, corrected by one
  // where rounding misses: a division per cell would cost more than the rest.
  auto divide = [](int64_t v, int64_t by, double inverse) {
    int64_t q = int64_t(double(v) * inverse);
    if (q * by > v)
      --q;
    else if ((q + 1) * by <= v)
      ++q;
    return q;
  };
  const double across = 1.0 / double(2 * bw), down = 1.0 / double(bh);
  auto bin_of = [&](Cell c) {
    int k = panel_of(p, c);
    const Panel& q = p.list[size_t(k)];
    const Grid& g = grid[size_t(k)];
    int64_t bx = divide(2 * int64_t(c.x) + c.y - q.lo, 2 * bw, across), by = divide(int64_t(q.top) - c.y, bh, down);
    return g.first + size_t(by * g.nx + bx);
  };
  auto k = kinds(s);
  std::vector<uint32_t> count(bins * k.size(), 0);
  std::vector<uint8_t> mark(bins, 0);
  std::vector<Cell> anchor(s.answers > 0 ? 2 * bins : 0);
  for_each_member(s.set, [&](Cell c, size_t slot) {
    uint8_t f = s.flags[slot];
    size_t b = bin_of(c);
    ++count[b * k.size() + size_t(kind_of(s, f))];
    for (int j = 0; j < s.answers; ++j)
      if ((f & left_by(j)) && !(mark[b] & left_by(j))) anchor[2 * b + size_t(j)] = c;
    mark[b] |= f & (kLeft1 | kLeft2);
  });

  std::string note = "one pixel per bin of " + std::to_string(bw) + " x " + std::to_string(bh) +
                     " cells, in the mixed colours of its cells";
  if (s.answers > 0) note += "; a mark where triangles are left";
  std::vector<Row> rows = legend(s, names, per_kind, note);
  std::vector<Place> at(p.list.size());
  for (size_t i = 0; i < p.list.size(); ++i) {
    const Grid& g = grid[i];
    at[i].w = double(g.nx) * g.scale;
    at[i].h = double(g.ny) * g.scale * double(g.bh) * std::sqrt(3.0) / 2 / double(g.bw);
  }
  Page page = lay_out(p, at, rows);

  std::vector<Rgb> colour;
  for (const Kind& kind : k) colour.push_back(rgb(kind.fill));
  std::string o;
  open_svg(o, page, names);
  put_legend(o, rows, page);
  put_labels(o, p, at, page);
  o += "<g class=\"raster\">\n";
  for (size_t i = 0; i < p.list.size(); ++i) {
    const Grid& g = grid[i];
    std::vector<uint8_t> px(size_t(g.nx * g.ny) * 4, 0);
    for (size_t b = 0; b < size_t(g.nx * g.ny); ++b) {
      const uint32_t* c = &count[(g.first + b) * k.size()];
      double r = 0, gr = 0, bl = 0, all = 0;
      for (size_t j = 0; j < k.size(); ++j) {
        r += c[j] * colour[j].r, gr += c[j] * colour[j].g, bl += c[j] * colour[j].b;
        all += c[j];
      }
      if (all == 0) continue;
      Rgb v{r / all, gr / all, bl / all};
      px[4 * b] = uint8_t(std::lround(v.r)), px[4 * b + 1] = uint8_t(std::lround(v.g));
      px[4 * b + 2] = uint8_t(std::lround(v.b)), px[4 * b + 3] = 255;
    }
    o += "<image";
    attr(o, "x", at[i].left), attr(o, "y", at[i].top), attr(o, "width", at[i].w), attr(o, "height", at[i].h);
    o += " preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\"";
    o += " data-bin=\"" + std::to_string(g.bw) + " " + std::to_string(g.bh) + "\"";
    o += " href=\"data:image/png;base64,";
    o += base64(png_rgba(px, uint32_t(g.nx), uint32_t(g.ny)));
    o += "\"/>\n";
  }
  o += "</g>\n";
  if (s.answers > 0) put_marks(o, s, p, grid, at, page, mark, anchor);
  o += "</svg>\n";
  return o;
}

}  // namespace tri::draw
