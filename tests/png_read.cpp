/*
 * Decodes a PNG held in memory: one walk over the chunks checks them and gathers the compressed
 * bytes, a single inflate expands these, and a pass over the rows undoes each row's filter and
 * widens it to RGBA. Rows must go top to bottom, as a filter may refer to the decoded row above.
 * Without TRI_HAVE_ZLIB a stub takes its place and fails with a reason.
 */
#include "tests/png_read.h"

#include <cstdlib>

#ifndef TRI_HAVE_ZLIB

bool read_png(const std::string&, Image&, std::string& why) {
  why = "the tests were built without zlib (Debian: zlib1g-dev)";
  return false;
}

#else

#include <zlib.h>

namespace {

uint32_t be32(const std::string& b, size_t i) {
  return uint32_t(uint8_t(b[i])) << 24 | uint32_t(uint8_t(b[i + 1])) << 16 | uint32_t(uint8_t(b[i + 2])) << 8 |
         uint8_t(b[i + 3]);
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b: 10, 20, 15 gives p = 15, so
// c. The tie order is part of the format.
int paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

bool read_png(const std::string& b, Image& img, std::string& why) {
  if (b.size() < 8 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return why = "no PNG signature", false;
  std::string z;
  int channels = 0;
  for (size_t i = 8; i + 12 <= b.size();) {
    uint32_t len = be32(b, i);
    if (i + 12 + len > b.size()) return why = "a chunk runs past the end", false;
    std::string type = b.substr(i + 4, 4), data = b.substr(i + 8, len);
    // The CRC covers the type and the data but not the length, hence i + 4 and len + 4.
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.data() + i + 4), len + 4));
    if (crc != be32(b, i + 8 + len)) return why = "a bad CRC in " + type, false;
    if (type == "IHDR") {
      img.w = be32(data, 0), img.h = be32(data, 4);
      if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0)
        return why = "not 8-bit RGB or RGBA without interlacing", false;
      channels = data[9] == 2 ? 3 : 4;
    } else if (type == "IDAT") {
      // One zlib stream may be split across several IDAT chunks, so they are joined before
      // inflating.
      z += data;
    }
    i += 12 + len;
  }
  if (!channels) return why = "no IHDR", false;
  size_t stride = size_t(img.w) * size_t(channels);
  // A filter byte precedes each row: two RGB pixels take 7 bytes.
  std::string raw(size_t(img.h) * (stride + 1), '\0');
  uLongf got = uLongf(raw.size());
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &got, reinterpret_cast<const Bytef*>(z.data()),
                 uLong(z.size())) != Z_OK ||
      got != raw.size())
    return why = "the image data does not inflate to its size", false;
  std::vector<uint8_t> cur(stride), prev(stride, 0);
  // Alpha starts at 255, so RGB images come out opaque.
  img.rgba.assign(size_t(img.w) * img.h * 4, 255);
  for (uint32_t y = 0; y < img.h; ++y) {
    const char* row = raw.data() + size_t(y) * (stride + 1);
    int filter = uint8_t(row[0]);
    for (size_t x = 0; x < stride; ++x) {
      int v = uint8_t(row[1 + x]);
      int a = x >= size_t(channels) ? cur[x - size_t(channels)] : 0, up = prev[x];
      int c = x >= size_t(channels) ? prev[x - size_t(channels)] : 0;
      if (filter == 1)
        v += a;
      else if (filter == 2)
        v += up;
      else if (filter == 3)
        v += (a + up) / 2;
      else if (filter == 4)
        v += paeth(a, up, c);
      else if (filter != 0)
        return why = "an unknown filter " + std::to_string(filter), false;
      // Sums wrap modulo 256: 250 + 10 is stored as 4.
      cur[x] = uint8_t(v);
    }
    for (uint32_t x = 0; x < img.w; ++x)
      for (int k = 0; k < channels; ++k)
        img.rgba[(size_t(y) * img.w + x) * 4 + size_t(k)] = cur[x * size_t(channels) + size_t(k)];
    prev.swap(cur);
  }
  return true;
}

#endif
