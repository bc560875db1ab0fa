/*
 * Builds a PNG in memory, and base64 text from bytes, without compressing. png_rgba lays the
 * pixels out as rows with a filter byte, wraps them in a zlib stream and passes that to chunk,
 * which frames data with its length, type and checksum. The chunks must keep their order, header
 * first and end last.
 */
#include "draw/png.h"

#include <algorithm>
#include <array>

namespace tri {

namespace {

uint32_t crc32(const std::string& bytes, size_t from) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Starting from all ones lets leading zero bytes change the checksum, which they would not from
  // zero.
  uint32_t c = 0xffffffffu;
  for (size_t i = from; i < bytes.size(); ++i) c = table[(c ^ uint8_t(bytes[i])) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xff);
}

void chunk(std::string& out, const char* type, const std::string& data) {
  be32(out, uint32_t(data.size()));
  // The checksum covers the type and data but not the length, so its start is taken after the
  // length.
  size_t from = out.size();
  out += type;
  out += data;
  be32(out, crc32(out, from));
}

}  // namespace

std::string png_rgba(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
  // The filtered image: each row a filter byte 0 and its pixels.
  std::string raw;
  raw.reserve(size_t(h) * (4 * size_t(w) + 1));
  for (uint32_t y = 0; y < h; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(rgba.data()) + size_t(y) * 4 * w, 4 * size_t(w));
  }
  // zlib: header, stored blocks of at most 65535 bytes, Adler-32.
  std::string z = "\x78\x01";
  size_t at = 0;
  // Tested at the end, so that an empty image still gets one final block. The length goes low byte
  // first, then its complement: 65535 gives ff ff 00 00.
  do {
    size_t len = std::min<size_t>(65535, raw.size() - at);
    z += char(at + len == raw.size());  // the final block
    z += char(len & 0xff), z += char(len >> 8), z += char(~len & 0xff), z += char((~len >> 8) & 0xff);
    z.append(raw, at, len);
    at += len;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (char c : raw) a = (a + uint8_t(c)) % 65521, b = (b + a) % 65521;
  be32(z, (b << 16) | a);

  std::string out = "\x89PNG\r\n\x1a\n";
  std::string head;
  be32(head, w), be32(head, h);
  head += "\x08\x06";  // 8 bits, RGBA
  head += std::string(3, '\0');
  chunk(out, "IHDR", head);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", "");
  return out;
}

std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += digits[(v >> s) & 63];
  }
  // One byte left gives two digits and two padding signs, two bytes give three and one: 0x4d alone
  // becomes TQ==.
  if (i < bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += digits[(v >> 18) & 63], out += digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace tri
