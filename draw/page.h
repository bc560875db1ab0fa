// What every picture shares: the colours of the cells by kind, numbers and
// attributes in SVG text, the legend, the panels' places on the page and
// the document's head. O(legend + panels) apart from the caller's cells.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "draw/panels.h"
#include "draw/scene.h"
#include "draw/svg.h"

namespace tri::draw {

inline constexpr double kMargin = 12, kLine = 20, kLabel = 18;
inline constexpr char kRed[] = "#e31a1c";

struct Kind {
  const char* name;  // the class of the cells' group
  const char* fill;
};

// The kinds a scene's cells fall in, and the kind of a cell by its flags.
std::span<const Kind> kinds(const Scene& s);
int kind_of(const Scene& s, uint8_t f);

void num(std::string& o, double v);  // at most two decimals, no trailing zeros
void attr(std::string& o, const char* name, double v);
std::string cell_text(Cell c);

// One line of the legend, with what stands before its text.
struct Row {
  enum Swatch { kNone, kFill, kRing, kTriangle, kOutline } swatch = kNone;
  const char* colour = "";
  std::string text;
};

// The legend's lines; note, when not empty, is the last.
std::vector<Row> legend(const Scene& s, const Names& names, const std::vector<size_t>& per_kind,
                        const std::string& note);
void put_legend(std::string& o, const std::vector<Row>& rows);
double legend_width(const std::vector<Row>& rows);

// Where each panel goes, once its size is known.
struct Place {
  double w = 0, h = 0;       // the drawing, label excluded
  double left = 0, top = 0;  // the drawing's corner
};

// Lays the panels out on their grid below the legend; returns the size of
// the whole picture.
std::pair<double, double> lay_out(const Panels& p, std::vector<Place>& at, double legend_w, double legend_h);
// Frames and labels, when there is more than one panel.
void put_labels(std::string& o, const Panels& p, const std::vector<Place>& at);
void open_svg(std::string& o, double w, double h, const Names& names);

// The two pictures.
std::string hexagons(const Scene& s, const Names& names, const Panels& p, const std::vector<size_t>& per_kind);
std::string raster(const Scene& s, const Names& names, const Panels& p, const std::vector<size_t>& per_kind);

}  // namespace tri::draw
