#include "draw/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "draw/panels.h"
#include "draw/png.h"

namespace tri {

namespace {

const double kMargin = 12, kLine = 20, kLabel = 18;
const char kRed[] = "#e31a1c";

struct Kind {
  const char* name;
  const char* fill;
};
const Kind kKinds0[] = {{"plain", "#e8e8e8"}, {"in-triangle", "#6baed6"}};
const Kind kKinds1[] = {{"kept", "#c6dbef"}, {"removed", "#08519c"}};
const Kind kKinds2[] = {{"neither", "#c6dbef"}, {"first-only", "#e66101"}, {"second-only", "#5e3c99"}, {"both", "#252525"}};

std::span<const Kind> kinds(const Scene& s) {
  if (s.answers == 0) return kKinds0;
  if (s.answers == 1) return kKinds1;
  return kKinds2;
}

// The kind of a cell: its index in kinds(s).
int kind_of(const Scene& s, uint8_t f) {
  if (s.answers == 0) return f & kInTriangle ? 1 : 0;
  return (f & kGone1 ? 1 : 0) + (s.answers == 2 && (f & kGone2) ? 2 : 0);
}

void num(std::string& o, double v) {
  char b[32];
  int len = std::snprintf(b, sizeof b, "%.2f", v);
  while (len > 0 && b[len - 1] == '0') --len;
  if (len > 0 && b[len - 1] == '.') --len;
  if (len == 2 && b[0] == '-' && b[1] == '0') b[0] = '0', len = 1;
  o.append(b, size_t(len));
}

void attr(std::string& o, const char* name, double v) {
  o += ' ', o += name, o += "=\"";
  num(o, v);
  o += '"';
}

// "1 cell", "2 cells".
std::string many(uint64_t k, const char* what) {
  return std::to_string(k) + " " + what + (k == 1 ? "" : "s");
}

std::string cell_text(Cell c) { return std::to_string(c.x) + " " + std::to_string(c.y); }

// One line of the legend, with what stands before its text.
struct Row {
  enum Swatch { kNone, kFill, kRing, kTriangle, kOutline } swatch = kNone;
  const char* colour = "";
  std::string text;
};

std::string answer_line(const Scene& s, const Names& names, int k) {
  const Side& d = s.side[k];
  std::string who = s.answers == 2 ? "answer " + std::to_string(k + 1) + " " : "answer ";
  std::string t = who + names.answer[k] + ": " + many(d.listed, "cell") + " listed, ";
  if (d.stray) t += std::to_string(d.stray) + " not in the instance, ";
  return t + many(d.left, "triangle") + " left";
}

std::vector<Row> legend(const Scene& s, const Names& names, const std::vector<size_t>& per_kind,
                        const std::string& raster) {
  std::vector<Row> r;
  r.push_back({Row::kNone, "",
               "instance " + names.instance + ": " + many(s.cells, "cell") + ", " + std::to_string(s.distinct) +
                   " distinct, " + many(s.triangles, "triangle")});
  for (int k = 0; k < s.answers; ++k) r.push_back({Row::kNone, "", answer_line(s, names, k)});
  auto k = kinds(s);
  auto fill = [&](int i, const std::string& text) {
    r.push_back({Row::kFill, k[size_t(i)].fill, text + ": " + std::to_string(per_kind[size_t(i)])});
  };
  if (s.answers == 0) {
    fill(1, "in a triangle"), fill(0, "in no triangle");
  } else if (s.answers == 1) {
    fill(0, "kept"), fill(1, "removed");
    r.push_back({Row::kTriangle, kRed, "triangle left: " + std::to_string(s.side[0].left)});
  } else {
    fill(1, "removed by answer 1 only"), fill(2, "removed by answer 2 only");
    fill(3, "removed by both"), fill(0, "removed by neither");
    r.push_back({Row::kTriangle, kRed, "triangle left by answer 1: " + std::to_string(s.side[0].left)});
    r.push_back({Row::kOutline, kRed, "triangle left by answer 2: " + std::to_string(s.side[1].left)});
  }
  size_t twice = 0;
  for (uint8_t f : s.flags) twice += (f & kTwice) != 0;
  if (s.repeated || twice)
    r.push_back({Row::kRing, "#000",
                 "repeated: " + std::to_string(s.repeated) + " in the instance, " + std::to_string(twice) +
                     " listed more than once"});
  if (!raster.empty()) r.push_back({Row::kNone, "", raster});
  return r;
}

void put_legend(std::string& o, const std::vector<Row>& rows) {
  o += "<g class=\"legend\">\n";
  double y = kMargin;
  for (const Row& row : rows) {
    double x = kMargin, mid = y + kLine / 2;
    if (row.swatch != Row::kNone) {
      if (row.swatch == Row::kFill) {
        o += "<rect";
        attr(o, "x", x), attr(o, "y", mid - 7), attr(o, "width", 14), attr(o, "height", 14);
        o += " fill=\"" + std::string(row.colour) + "\"/>";
      } else if (row.swatch == Row::kRing) {
        o += "<circle";
        attr(o, "cx", x + 7), attr(o, "cy", mid), attr(o, "r", 5);
        o += " fill=\"none\" stroke=\"#000\" stroke-width=\"1.5\"/>";
      } else {
        o += "<polygon points=\"";
        num(o, x), o += ',', num(o, mid + 6), o += ' ', num(o, x + 14), o += ',', num(o, mid + 6), o += ' ';
        num(o, x + 7), o += ',', num(o, mid - 6);
        o += row.swatch == Row::kTriangle ? "\" fill=\"" + std::string(row.colour) + "\"/>"
                                          : "\" fill=\"none\" stroke=\"" + std::string(row.colour) +
                                                "\" stroke-width=\"2\"/>";
      }
      x += 22;
    }
    o += "<text";
    attr(o, "x", x), attr(o, "y", mid + 4.5);
    o += ">" + xml_text(row.text) + "</text>\n";
    y += kLine;
  }
  o += "</g>\n";
}

// Where each panel goes, once its size is known.
struct Place {
  double w = 0, h = 0;        // the drawing, label excluded
  double left = 0, top = 0;   // the drawing's corner
};

// Lays the panels out on their grid below the legend; returns the size of
// the whole picture.
std::pair<double, double> lay_out(const Panels& p, std::vector<Place>& at, double legend_w, double legend_h) {
  double label = p.list.size() > 1 ? kLabel : 0;
  std::vector<double> colw(size_t(p.cols), 0), rowh(size_t(p.rows), 0);
  for (size_t i = 0; i < p.list.size(); ++i) {
    colw[size_t(p.list[i].col)] = std::max(colw[size_t(p.list[i].col)], at[i].w);
    rowh[size_t(p.list[i].row)] = std::max(rowh[size_t(p.list[i].row)], at[i].h + label);
  }
  std::vector<double> colx(size_t(p.cols) + 1, kMargin), rowy(size_t(p.rows) + 1, legend_h + kMargin);
  for (size_t c = 0; c < colw.size(); ++c) colx[c + 1] = colx[c] + colw[c] + (colw[c] > 0 ? kMargin : 0);
  for (size_t r = 0; r < rowh.size(); ++r) rowy[r + 1] = rowy[r] + rowh[r] + (rowh[r] > 0 ? kMargin : 0);
  for (size_t i = 0; i < p.list.size(); ++i) {
    at[i].left = colx[size_t(p.list[i].col)];
    at[i].top = rowy[size_t(p.list[i].row)] + label;
  }
  return {std::ceil(std::max(colx.back(), legend_w + kMargin)), std::ceil(rowy.back())};
}

void put_labels(std::string& o, const Panels& p, const std::vector<Place>& at) {
  if (p.list.size() < 2) return;
  o += "<g class=\"panels\" fill=\"none\" stroke=\"#969696\">\n";
  for (size_t i = 0; i < p.list.size(); ++i) {
    o += "<rect";
    attr(o, "x", at[i].left - 2), attr(o, "y", at[i].top - 2), attr(o, "width", at[i].w + 4),
        attr(o, "height", at[i].h + 4);
    o += "/>\n";
  }
  o += "</g>\n<g class=\"labels\">\n";
  for (size_t i = 0; i < p.list.size(); ++i) {
    const Panel& q = p.list[i];
    o += "<text";
    attr(o, "x", at[i].left), attr(o, "y", at[i].top - 6);
    o += ">x " + std::to_string(q.x0) + " to " + std::to_string(q.x1) + ", y " + std::to_string(q.bottom) + " to " +
         std::to_string(q.top) + "</text>\n";
  }
  o += "</g>\n";
}

double legend_width(const std::vector<Row>& rows) {
  size_t most = 0;
  for (const Row& r : rows) most = std::max(most, r.text.size() + (r.swatch != Row::kNone ? 3 : 0));
  return double(most) * 7.2 + kMargin;
}

void open_svg(std::string& o, double w, double h, const Names& names) {
  o += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  attr(o, "width", w), attr(o, "height", h);
  o += " viewBox=\"0 0 ";
  num(o, w), o += ' ', num(o, h);
  o += "\" font-family=\"sans-serif\" font-size=\"13\">\n<title>" + xml_text(names.instance) + "</title>\n";
  o += "<rect";
  attr(o, "width", w), attr(o, "height", h);
  o += " fill=\"#fff\"/>\n";
}

// The hexagon picture.
std::string hexagons(const Scene& s, const Names& names, const Panels& p, const std::vector<size_t>& per_kind) {
  std::vector<Row> rows = legend(s, names, per_kind, "");
  // Pixels between neighbouring centres: 40 for a few cells across, down to
  // 20 from 36 cells on.
  int64_t across = 1;
  for (const Panel& q : p.list) across = std::max({across, (q.hi - q.lo) / 2 + 1, int64_t(q.top) - q.bottom + 1});
  const double step = std::clamp(std::floor(720.0 / double(across)), 20.0, 40.0);
  const double rad = step / std::sqrt(3.0);       // a hexagon's corner from its centre
  const double rowh = step * std::sqrt(3.0) / 2;  // pixels between rows
  std::vector<Place> at(p.list.size());
  for (size_t i = 0; i < p.list.size(); ++i) {
    const Panel& q = p.list[i];
    at[i].w = step * double(q.hi - q.lo) / 2 + step;
    at[i].h = rowh * double(int64_t(q.top) - q.bottom) + 2 * rad;
  }
  auto [w, h] = lay_out(p, at, legend_width(rows), kMargin + kLine * double(rows.size()));
  auto centre = [&](Cell c, double& cx, double& cy) {
    int k = panel_of(p, c);
    const Panel& q = p.list[size_t(k)];
    cx = at[size_t(k)].left + step / 2 + step * double(2 * int64_t(c.x) + c.y - q.lo) / 2;
    cy = at[size_t(k)].top + rad + rowh * double(int64_t(q.top) - c.y);
  };

  std::string o;
  open_svg(o, w, h, names);
  o += "<defs><path id=\"h\" d=\"M0 ";
  num(o, -rad), o += 'L', num(o, step / 2), o += ' ', num(o, -rad / 2), o += 'V', num(o, rad / 2);
  o += "L0 ", num(o, rad), o += 'L', num(o, -step / 2), o += ' ', num(o, rad / 2), o += 'V', num(o, -rad / 2);
  o += "Z\"/></defs>\n";
  put_legend(o, rows);
  put_labels(o, p, at);

  auto k = kinds(s);
  std::vector<std::string> groups(k.size());
  std::string rings;
  for_each_slot(s.set, [&](Cell c, size_t slot) {
    uint8_t f = s.flags[slot];
    double cx, cy;
    centre(c, cx, cy);
    std::string& g = groups[size_t(kind_of(s, f))];
    g += "<use href=\"#h\"";
    attr(g, "x", cx), attr(g, "y", cy);
    g += "><title>" + cell_text(c) + "</title></use>\n";
    if (f & (kRepeat | kTwice)) {
      rings += "<circle";
      attr(rings, "cx", cx), attr(rings, "cy", cy), attr(rings, "r", 5);
      rings += "><title>" + cell_text(c) + "</title></circle>\n";
    }
  });
  for (size_t i = 0; i < k.size(); ++i) {
    o += "<g class=\"" + std::string(k[i].name) + "\" fill=\"" + k[i].fill + "\" stroke=\"#fff\">\n";
    o += groups[i];
    o += "</g>\n";
  }
  o += "<g class=\"repeated\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.5\">\n" + rings + "</g>\n";

  // Triangles left, shrunk towards their middle so that the cells show.
  std::string left[2];
  for_each_triangle(s.set, [&](Cell a, int d, size_t sa, size_t sb, size_t sc) {
    uint8_t any = s.flags[sa] | s.flags[sb] | s.flags[sc];
    Cell b, c;
    around(a, d, b), around(a, d + 1, c);
    double x[3], y[3];
    centre(a, x[0], y[0]), centre(b, x[1], y[1]), centre(c, x[2], y[2]);
    double mx = (x[0] + x[1] + x[2]) / 3, my = (y[0] + y[1] + y[2]) / 3;
    for (int side = 0; side < s.answers; ++side) {
      if (any & gone(side)) continue;
      std::string& t = left[side];
      t += "<polygon points=\"";
      for (int i = 0; i < 3; ++i) {
        num(t, mx + 0.6 * (x[i] - mx)), t += ',', num(t, my + 0.6 * (y[i] - my));
        t += i < 2 ? " " : "";
      }
      t += "\"><title>" + cell_text(a) + ", " + cell_text(b) + ", " + cell_text(c) + "</title></polygon>\n";
    }
  });
  if (s.answers == 1) o += "<g class=\"left\" fill=\"" + std::string(kRed) + "\">\n" + left[0] + "</g>\n";
  if (s.answers == 2) {
    o += "<g class=\"left-1\" fill=\"" + std::string(kRed) + "\">\n" + left[0] + "</g>\n";
    o += "<g class=\"left-2\" fill=\"none\" stroke=\"" + std::string(kRed) + "\" stroke-width=\"2\">\n" + left[1] +
         "</g>\n";
  }
  o += "</svg>\n";
  return o;
}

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
    if (q * by > v) --q;
    else if ((q + 1) * by <= v) ++q;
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
  for_each_slot(s.set, [&](Cell c, size_t slot) {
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

}  // namespace

std::string xml_text(const std::string& raw) {
  std::string o;
  const char kBad[] = "\xef\xbf\xbd";
  for (size_t i = 0; i < raw.size();) {
    unsigned char c = uint8_t(raw[i]);
    if (c < 0x80) {
      if (c == '&') o += "&amp;";
      else if (c == '<') o += "&lt;";
      else if (c == '>') o += "&gt;";
      else if (c == '"') o += "&quot;";
      else if (c < 0x20 || c == 0x7f) o += kBad;
      else o += char(c);
      ++i;
      continue;
    }
    // A well-formed UTF-8 sequence of 2 to 4 bytes, shortest form, no
    // surrogates, at most U+10FFFF.
    size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
    uint32_t cp = len == 4 ? c & 7u : len == 3 ? c & 15u : c & 31u;
    bool ok = len != 0 && i + len <= raw.size();
    for (size_t j = 1; ok && j < len; ++j) {
      unsigned char t = uint8_t(raw[i + j]);
      ok = (t & 0xc0) == 0x80;
      cp = cp << 6 | (t & 63u);
    }
    ok = ok && !(len == 3 && (cp < 0x800 || (cp >= 0xd800 && cp < 0xe000))) && !(len == 4 && (cp < 0x10000 || cp > 0x10ffff));
    if (ok && (cp == 0xfffe || cp == 0xffff)) ok = false;
    o += ok ? raw.substr(i, len) : kBad;
    i += ok ? len : 1;
  }
  return o;
}

std::string draw_svg(const Scene& s, const Names& names, size_t max_cells) {
  Panels p = make_panels(s.set);
  std::vector<size_t> per_kind(kinds(s).size(), 0);
  for (uint8_t f : s.flags) ++per_kind[size_t(kind_of(s, f))];
  bool small = s.distinct <= max_cells;
  for (const Panel& q : p.list) small = small && (q.hi - q.lo) / 2 <= kMaxSide && int64_t(q.top) - q.bottom <= kMaxSide;
  return small ? hexagons(s, names, p, per_kind) : raster(s, names, p, per_kind);
}

}  // namespace tri
