/*
 * Chooses how a scene is drawn, and escapes text for XML. draw_svg splits the cells into panels,
 * counts them by kind, and draws hexagons only when the number of cells and the extent of every
 * panel are within their limits; one oversized panel turns the whole picture into a raster.
 */
#include "draw/svg.h"

#include <cstdint>
#include <vector>

#include "draw/page.h"

namespace tri {

std::string xml_text(const std::string& raw) {
  std::string o;
  const char kBad[] = "\xef\xbf\xbd";
  for (size_t i = 0; i < raw.size();) {
    unsigned char c = uint8_t(raw[i]);
    if (c < 0x80) {
      if (c == '&')
        o += "&amp;";
      else if (c == '<')
        o += "&lt;";
      else if (c == '>')
        o += "&gt;";
      else if (c == '"')
        o += "&quot;";
      else if (c < 0x20 || c == 0x7f)
        o += kBad;
      else
        o += char(c);
      ++i;
      continue;
    }
    // A well-formed UTF-8 sequence of 2 to 4 bytes, shortest form, no
    // surrogates, at most U+10FFFF.
    size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
    // The lead byte gives its low bits and each later byte six more: e2 82 ac goes 2, 0x82,
    // 0x20ac.
    uint32_t cp = len == 4 ? c & 7u : len == 3 ? c & 15u : c & 31u;
    bool ok = len != 0 && i + len <= raw.size();
    for (size_t j = 1; ok && j < len; ++j) {
      unsigned char t = uint8_t(raw[i + j]);
      ok = (t & 0xc0) == 0x80;
      cp = cp << 6 | (t & 63u);
    }
    ok = ok && !(len == 3 && (cp < 0x800 || (cp >= 0xd800 && cp < 0xe000))) &&
         !(len == 4 && (cp < 0x10000 || cp > 0x10ffff));
    // XML does not allow these two characters, even well encoded.
    if (ok && (cp == 0xfffe || cp == 0xffff)) ok = false;
    o += ok ? raw.substr(i, len) : kBad;
    // A bad sequence skips one byte only, so a plain letter after a broken lead byte is kept.
    i += ok ? len : 1;
  }
  return o;
}

std::string draw_svg(const Scene& s, const Names& names, size_t max_cells) {
  Panels p = make_panels(s.set);
  std::vector<size_t> per_kind(draw::kinds(s).size(), 0);
  for (uint8_t f : s.flags) ++per_kind[size_t(draw::kind_of(s, f))];
  bool small = s.distinct <= max_cells;
  // hi and lo are in half units, hence the halving.
  for (const Panel& q : p.list) small = small && (q.hi - q.lo) / 2 <= kMaxSide && int64_t(q.top) - q.bottom <= kMaxSide;
  return small ? draw::hexagons(s, names, p, per_kind) : draw::raster(s, names, p, per_kind);
}

}  // namespace tri
