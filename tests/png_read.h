// Reads an 8-bit RGB or RGBA PNG (not interlaced), as Chromium's screenshots
// and draw_answer's rasters are, into RGBA pixels, with zlib's inflate.
// O(pixels).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#ifdef TRI_HAVE_ZLIB
inline constexpr bool kCanReadPng = true;
#else
inline constexpr bool kCanReadPng = false;
#endif

struct Image {
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;  // row by row from the top
};

// False with the reason in why when the file is not such a PNG.
bool read_png(const std::string& bytes, Image& img, std::string& why);
