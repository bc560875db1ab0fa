// The raster picture: one bin size for every panel, about kRasterPixels
// bins in all, each one pixel of an embedded PNG in the mean colour of its
// cells, red where a triangle left is anchored, clear where empty. O(D +
// bins) for D cells; at most about 1.5 MB of text.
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
  for_each_member(s.set, [&](Cell c, size_t slot) {
    uint8_t f = s.flags[slot];
    size_t b = bin_of(c);
    ++count[b * k.size() + size_t(kind_of(s, f))];
    if (f & kLeftHere) mark[b] = 1;
  });

  std::string note = "one pixel per bin of " + std::to_string(bw) + " x " + std::to_string(bh) +
                     " cells, in the mixed colours of its cells";
  if (s.answers > 0) note += "; red: a triangle left";
  std::vector<Row> rows = legend(s, names, per_kind, note);
  std::vector<Place> at(p.list.size());
  for (size_t i = 0; i < p.list.size(); ++i) {
    const Grid& g = grid[i];
    at[i].w = double(g.nx) * g.scale;
    at[i].h = double(g.ny) * g.scale * double(g.bh) * std::sqrt(3.0) / 2 / double(g.bw);
  }
  auto [w, h] = lay_out(p, at, legend_width(rows), kMargin + kLine * double(rows.size()));

  std::vector<Rgb> colour;
  for (const Kind& kind : k) colour.push_back(rgb(kind.fill));
  Rgb red = rgb(kRed);
  std::string o;
  open_svg(o, w, h, names);
  put_legend(o, rows);
  put_labels(o, p, at);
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
      Rgb v = mark[g.first + b] ? red : Rgb{r / all, gr / all, bl / all};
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
  o += "</g>\n</svg>\n";
  return o;
}

}  // namespace tri::draw
