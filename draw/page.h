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

inline constexpr double kMargin = 12, kLine = 20;
// A panel's label: two lines of 13 px text, at most kDigit px a character
// (the digits of common sans-serif faces are at most 0.64 em wide).
inline constexpr double kLabel = 36, kDigit = 8.4;
// The picture is shrunk to fit a window of this size, its text zoomed so
// that it keeps its size on screen.
inline constexpr double kFitW = 1176, kFitH = 876;
// Triangles left: vermillion of the Okabe-Ito palette, which stays apart
// from the cells' colours under the common colour-vision deficiencies.
inline constexpr char kRed[] = "#d55e00";
// The raster's marks of triangles left: about this many screen pixels across.
inline constexpr double kMark = 11;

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
double legend_width(const std::vector<Row>& rows);

// Where each panel goes, once its size is known.
struct Place {
  double w = 0, h = 0;       // the drawing, label excluded
  double left = 0, top = 0;  // the drawing's corner
};

// The picture's size in its own units and on screen, and how much larger
// than 13 px its text is drawn in those units.
struct Page {
  double w = 0, h = 0;
  double screen_w = 0, screen_h = 0;
  double zoom = 1;
};

// Lays the panels out on their grid below the legend (each column as wide
// as its labels) and finds the size that fits kFitW x kFitH, never larger
// than the drawing itself.
Page lay_out(const Panels& p, std::vector<Place>& at, const std::vector<Row>& rows);
void put_legend(std::string& o, const std::vector<Row>& rows, const Page& page);
// Frames and labels, when there is more than one panel.
void put_labels(std::string& o, const Panels& p, const std::vector<Place>& at, const Page& page);
// A viewBox of the whole drawing shown at the screen size, so that it
// scales and stays sharp when zoomed.
void open_svg(std::string& o, const Page& page, const Names& names);

// The two pictures.
std::string hexagons(const Scene& s, const Names& names, const Panels& p, const std::vector<size_t>& per_kind);
std::string raster(const Scene& s, const Names& names, const Panels& p, const std::vector<size_t>& per_kind);

}  // namespace tri::draw
