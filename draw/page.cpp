/*
 * Produces the SVG text and the geometry that the pictures share. A caller builds the legend rows,
 * sets the width and height of each Place, and passes both to lay_out, which fills in the corners
 * and returns a Page. The functions that write the head, legend and labels then append to one
 * string and rely on that Page's zoom, so the layout has to be settled before they run.
 */
#include "draw/page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace tri::draw {

namespace {

// Light against strong in one hue for one answer; for two, grey, blue,
// yellow and black of the Okabe-Ito palette, told apart by lightness and by
// the blue-yellow contrast that the common red-green deficiencies keep:
// under simulated protanopia and deuteranopia (Machado's matrices) these
// four and the vermillion of triangles left stay at least 33 CIELAB units
// apart, under tritanopia 18.
const Kind kKinds0[] = {{"plain", "#e8e8e8"}, {"in-triangle", "#56b4e9"}};
const Kind kKinds1[] = {{"kept", "#c6dbef"}, {"removed", "#08519c"}};
const Kind kKinds2[] = {
    {"neither", "#dcdcdc"}, {"first-only", "#0072b2"}, {"second-only", "#f0e442"}, {"both", "#000000"}};

}  // namespace

// The order of each table is a contract with kind_of, whose result indexes it; legend also uses
// these positions for per_kind.
std::span<const Kind> kinds(const Scene& s) {
  if (s.answers == 0) return kKinds0;
  if (s.answers == 1) return kKinds1;
  return kKinds2;
}

// With answers, the index is a two-bit number: 1 for removed by the first, 2 for removed by the
// second. A cell removed by both gives 1 + 2 = 3, the "both" entry. The second flag counts only
// when there are two answers, which keeps the index within the two-entry table otherwise.
int kind_of(const Scene& s, uint8_t f) {
  if (s.answers == 0) return f & kInTriangle ? 1 : 0;
  return (f & kGone1 ? 1 : 0) + (s.answers == 2 && (f & kGone2) ? 2 : 0);
}

void num(std::string& o, double v) {
  char b[32];
  // Two decimals are always printed, so stripping zeros stops at the point at the latest and never
  // eats into the integer part: 100 goes from "100.00" to "100." to "100".
  int len = std::snprintf(b, sizeof b, "%.2f", v);
  while (len > 0 && b[len - 1] == '0') --len;
  if (len > 0 && b[len - 1] == '.') --len;
  // A tiny negative such as -0.001 prints as "-0.00" and is stripped to "-0"; write it as plain 0.
  if (len == 2 && b[0] == '-' && b[1] == '0') b[0] = '0', len = 1;
  o.append(b, size_t(len));
}

void attr(std::string& o, const char* name, double v) {
  o += ' ', o += name, o += "=\"";
  num(o, v);
  o += '"';
}

namespace {

// "1 cell", "2 cells".
std::string many(uint64_t k, const char* what) { return std::to_string(k) + " " + what + (k == 1 ? "" : "s"); }

std::string answer_line(const Scene& s, const Names& names, int k) {
  const Side& d = s.side[k];
  std::string who = s.answers == 2 ? "answer " + std::to_string(k + 1) + " " : "answer ";
  std::string t = who + names.answer[k] + ": " + many(d.listed, "cell") + " listed, ";
  if (d.stray) t += std::to_string(d.stray) + " not in the instance, ";
  return t + many(d.left, "triangle") + " left";
}

}  // namespace

std::string cell_text(Cell c) { return std::to_string(c.x) + " " + std::to_string(c.y); }

// per_kind needs one count for each entry of kinds(s), in that order. The rows run from the
// instance line through the answers and the swatches to the optional ring and note, and their
// number sets the legend height in lay_out.
std::vector<Row> legend(const Scene& s, const Names& names, const std::vector<size_t>& per_kind,
                        const std::string& note) {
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
  if (!note.empty()) r.push_back({Row::kNone, "", note});
  return r;
}

void put_legend(std::string& o, const std::vector<Row>& rows, const Page& page) {
  o += "<g class=\"legend\"";
  // The scale covers the whole group, so the coordinates below stay in unzoomed units. At zoom 2 a
  // 20 unit line takes 40 units of the drawing, which is the height place() reserves.
  if (page.zoom != 1) o += " transform=\"scale(", num(o, page.zoom), o += ")\"";
  o += ">\n";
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
        // Pointing up, filled, for the first answer; down, hollow, for the
        // second, as the raster's marks.
        double tip = row.swatch == Row::kTriangle ? -6 : 6;
        o += "<polygon points=\"";
        num(o, x), o += ',', num(o, mid - tip), o += ' ', num(o, x + 14), o += ',', num(o, mid - tip), o += ' ';
        num(o, x + 7), o += ',', num(o, mid + tip);
        o += row.swatch == Row::kTriangle ? "\" fill=\"" : "\" fill=\"none\" stroke=\"";
        o += row.colour;
        o += row.swatch == Row::kTriangle ? "\"/>" : "\" stroke-width=\"2\"/>";
      }
      // Clears the 14 unit swatch and leaves a gap of 8 before the text.
      x += 22;
    }
    o += "<text";
    attr(o, "x", x), attr(o, "y", mid + 4.5);
    o += '>';
    o += xml_text(row.text);
    o += "</text>\n";
    y += kLine;
  }
  o += "</g>\n";
}

namespace {

std::string label_line(const char* axis, int64_t lo, int64_t hi) {
  return std::string(axis) + " " + std::to_string(lo) + " to " + std::to_string(hi);
}

// The panels' places for text zoom times its size; returns the drawing's size.
std::pair<double, double> place(const Panels& p, std::vector<Place>& at, const std::vector<Row>& rows, double zoom) {
  // Expects w and h of each place to be set already; only left and top are written, so it can be
  // called again with another zoom.
  bool labelled = p.list.size() > 1;
  double label = labelled ? kLabel * zoom : 0;
  std::vector<double> colw(size_t(p.cols), 0), rowh(size_t(p.rows), 0);
  for (size_t i = 0; i < p.list.size(); ++i) {
    const Panel& q = p.list[i];
    double w = at[i].w;
    if (labelled) {
      size_t chars = std::max(label_line("x", q.x0, q.x1).size(), label_line("y", q.bottom, q.top).size());
      // Labels grow with zoom while the panel does not, so a narrow panel's column may be set by
      // its label: "x -10 to 250" has 12 characters and needs 100.8 units at zoom 1.
      w = std::max(w, double(chars) * kDigit * zoom);
    }
    colw[size_t(q.col)] = std::max(colw[size_t(q.col)], w);
    rowh[size_t(q.row)] = std::max(rowh[size_t(q.row)], at[i].h + label);
  }
  double legend_h = (kMargin + kLine * double(rows.size())) * zoom;
  std::vector<double> colx(size_t(p.cols) + 1, kMargin), rowy(size_t(p.rows) + 1, legend_h + kMargin);
  // Running sums give each column's left edge, the last entry being the right end of the drawing.
  // A column without panels has width 0 and gets no margin either, so it leaves no double gap.
  for (size_t c = 0; c < colw.size(); ++c) colx[c + 1] = colx[c] + colw[c] + (colw[c] > 0 ? kMargin : 0);
  for (size_t r = 0; r < rowh.size(); ++r) rowy[r + 1] = rowy[r] + rowh[r] + (rowh[r] > 0 ? kMargin : 0);
  for (size_t i = 0; i < p.list.size(); ++i) {
    at[i].left = colx[size_t(p.list[i].col)];
    // The row height includes the label, which sits above the drawing's corner.
    at[i].top = rowy[size_t(p.list[i].row)] + label;
  }
  return {std::ceil(std::max(colx.back(), (legend_width(rows) + kMargin) * zoom)), std::ceil(rowy.back())};
}

}  // namespace

Page lay_out(const Panels& p, std::vector<Place>& at, const std::vector<Row>& rows) {
  // Shrinking by s with the text zoomed by 1 / s: the text's share of the
  // height grows as s falls, so a few rounds settle s (the text keeps
  // within a few per cent of its size).
  Page g;
  double fit = 1;
  for (int round = 0; round < 6; ++round) {
    std::tie(g.w, g.h) = place(p, at, rows, g.zoom);
    fit = std::min({1.0, kFitW / g.w, kFitH / g.h});
    // fit * zoom is the text's size on screen relative to normal. If width decides and 2352 units
    // are needed, fit is 0.5 and zoom becomes 2; the next round gets 0.5 * 2 = 1 and stops.
    // Leaving before zoom changes keeps the size and the places consistent with the zoom returned.
    if (fit * g.zoom > 0.98 || round == 5) break;
    g.zoom = std::min(16.0, 1 / fit);
  }
  // At least one pixel each way, even for an extremely long and thin drawing.
  g.screen_w = std::max(1.0, std::round(g.w * fit)), g.screen_h = std::max(1.0, std::round(g.h * fit));
  return g;
}

void put_labels(std::string& o, const Panels& p, const std::vector<Place>& at, const Page& page) {
  // The same condition as in place(), which reserves no label space for a single panel.
  if (p.list.size() < 2) return;
  o += "<g class=\"panels\" fill=\"none\" stroke=\"#969696\">\n";
  for (size_t i = 0; i < p.list.size(); ++i) {
    o += "<rect";
    attr(o, "x", at[i].left - 2), attr(o, "y", at[i].top - 2), attr(o, "width", at[i].w + 4),
        attr(o, "height", at[i].h + 4);
    o += "/>\n";
  }
  o += "</g>\n<g class=\"labels\"";
  attr(o, "font-size", 13 * page.zoom);
  o += ">\n";
  for (size_t i = 0; i < p.list.size(); ++i) {
    const Panel& q = p.list[i];
    double line = 16 * page.zoom;
    o += "<text";
    // The baselines lie 22 and 6 units times zoom above the drawing, both inside the kLabel * zoom
    // strip reserved for them.
    attr(o, "x", at[i].left), attr(o, "y", at[i].top - line - 6 * page.zoom);
    o += ">" + label_line("x", q.x0, q.x1) + "<tspan";
    // Repeating x returns the second line to the left edge; dy alone would continue after the
    // first line's end.
    attr(o, "x", at[i].left), attr(o, "dy", line);
    o += ">" + label_line("y", q.bottom, q.top) + "</tspan></text>\n";
  }
  o += "</g>\n";
}

// An estimate in unzoomed units, left margin included; place() adds the right margin and scales
// it. A swatch counts as 3 characters, 21.6 units, close to the 22 that put_legend shifts the
// text.
double legend_width(const std::vector<Row>& rows) {
  size_t most = 0;
  for (const Row& r : rows) most = std::max(most, r.text.size() + (r.swatch != Row::kNone ? 3 : 0));
  return double(most) * 7.2 + kMargin;
}

// Leaves the svg element open for the caller to close. Width and height are screen sizes while the
// viewBox has drawing units, so everything written afterwards uses drawing units. The white
// rectangle comes first because later elements paint over earlier ones.
void open_svg(std::string& o, const Page& page, const Names& names) {
  o += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  attr(o, "width", page.screen_w), attr(o, "height", page.screen_h);
  o += " viewBox=\"0 0 ";
  num(o, page.w), o += ' ', num(o, page.h);
  o += "\" font-family=\"sans-serif\" font-size=\"13\">\n<title>" + xml_text(names.instance) + "</title>\n";
  o += "<rect";
  attr(o, "width", page.w), attr(o, "height", page.h);
  o += " fill=\"#fff\"/>\n";
}

}  // namespace tri::draw
