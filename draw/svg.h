// The picture of a scene as one SVG document: a legend, then one panel per
// cluster of cells. Up to max_cells distinct cells (and panels of at most
// kMaxSide cells across) every cell is a hexagon at its true place, with
// triangles left drawn over them; above that each panel is a raster of bins,
// one pixel each, about 2^18 pixels in all. O(D) time for D distinct cells;
// about 60 bytes a hexagon, at most about 1.5 MB for a raster.
#pragma once

#include <cstddef>
#include <string>

#include "draw/scene.h"

namespace tri {

inline constexpr size_t kDefaultMaxCells = 20000;
inline constexpr int64_t kMaxSide = 4000;
inline constexpr size_t kRasterPixels = size_t{1} << 18;

struct Names {
  std::string instance;
  std::string answer[2];
};

std::string draw_svg(const Scene& s, const Names& names, size_t max_cells = kDefaultMaxCells);

// Text for XML character data and attribute values: markup characters as
// references, control characters and bytes that are not UTF-8 as U+FFFD.
std::string xml_text(const std::string& raw);

}  // namespace tri
