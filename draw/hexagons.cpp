// The hexagon picture: every distinct cell a hexagon at its true place, in
// the group of its kind, with its coordinates as its title; rings on
// repeated cells; the triangles left drawn over the cells, shrunk so that
// the cells show. O(D + T) for D cells and T triangles, about 60 bytes a cell.
#include <algorithm>
#include <cmath>

#include "draw/page.h"
#include "lattice/walk.h"

namespace tri::draw {

std::string hexagons(const Scene& s, const Names& names, const Panels& p, const std::vector<size_t>& per_kind) {
  std::vector<Row> rows = legend(s, names, per_kind, "");
  // Pixels between neighbouring centres: 40 for up to 100 cells across,
  // then fewer, down to 10 from 400 cells on, so that a wide instance stays
  // within a few thousand pixels.
  int64_t across = 1;
  for (const Panel& q : p.list) across = std::max({across, (q.hi - q.lo) / 2 + 1, int64_t(q.top) - q.bottom + 1});
  const double step = std::clamp(std::floor(4000.0 / double(across)), 10.0, 40.0);
  const double rad = step / std::sqrt(3.0);       // a hexagon's corner from its centre
  const double rowh = step * std::sqrt(3.0) / 2;  // pixels between rows
  std::vector<Place> at(p.list.size());
  for (size_t i = 0; i < p.list.size(); ++i) {
    const Panel& q = p.list[i];
    at[i].w = step * double(q.hi - q.lo) / 2 + step;
    at[i].h = rowh * double(int64_t(q.top) - q.bottom) + 2 * rad;
  }
  Page page = lay_out(p, at, rows);
  auto centre = [&](Cell c, double& cx, double& cy) {
    int k = panel_of(p, c);
    const Panel& q = p.list[size_t(k)];
    cx = at[size_t(k)].left + step / 2 + step * double(2 * int64_t(c.x) + c.y - q.lo) / 2;
    cy = at[size_t(k)].top + rad + rowh * double(int64_t(q.top) - c.y);
  };

  std::string o;
  open_svg(o, page, names);
  o += "<defs><path id=\"h\" d=\"M0 ";
  num(o, -rad), o += 'L', num(o, step / 2), o += ' ', num(o, -rad / 2), o += 'V', num(o, rad / 2);
  o += "L0 ", num(o, rad), o += 'L', num(o, -step / 2), o += ' ', num(o, rad / 2), o += 'V', num(o, -rad / 2);
  o += "Z\"/></defs>\n";
  put_legend(o, rows, page);
  put_labels(o, p, at, page);

  auto k = kinds(s);
  std::vector<std::string> groups(k.size());
  std::string rings;
  for_each_member(s.set, [&](Cell c, size_t slot) {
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
  for_each_triangle_slots(s.set, [&](Cell a, int d, size_t sa, size_t sb, size_t sc) {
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

}  // namespace tri::draw
