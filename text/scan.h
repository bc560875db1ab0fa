// A buffered scanner over a descriptor or a block of memory, with the number
// syntax of formatted stream extraction in the classic locale: an optional
// sign and decimal digits for integers; sign, digits, point, digits and
// exponent for reals. O(1) per byte; a run of digits of any length costs
// O(1) memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tri {

// Reads bytes from a descriptor in large blocks, or from memory. Once a read
// fails, every later read fails and leaves its target unchanged, as with a
// stream in its failed state.
struct Scanner {
  enum Why { kFine, kEnd, kNotNumber, kRange };
  int fd = -1;  // -1: the bytes are all in memory
  const char* p = nullptr;
  const char* e = nullptr;
  std::vector<char> buf;
  bool failed = false;
  Why why = kFine;
  int read_errno = 0;  // set when the descriptor could not be read
  uint64_t bytes_read = 0;  // from the descriptor so far
};

Scanner scan_memory(const char* data, size_t size);
Scanner scan_fd(int fd, size_t block = size_t{1} << 20);
bool refill(Scanner& s);

inline bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline int peek_char(Scanner& s) {
  if (s.p == s.e && !refill(s)) return -1;
  return static_cast<unsigned char>(*s.p);
}

// An optional sign and decimal digits. A failed read stores 0, or the nearest
// bound when the number is beyond the 32-bit range.
bool scan_int_careful(Scanner& s, int32_t& v);

// The value of eight decimal digits, the first in the lowest byte.
inline uint32_t eight_digits(uint64_t v) {
  v = v * 10 + (v >> 8);
  return uint32_t(((v & 0x000000ff000000ffull) * (100 + (1000000ull << 32)) +
                   ((v >> 16) & 0x000000ff000000ffull) * (1 + (10000ull << 32))) >>
                  32);
}

// The common case on a local cursor: optional white space, an optional
// sign and up to seven digits, with at least ten bytes left after the white
// space, converted eight bytes at a time without a branch per digit. On
// false q is unchanged and the careful path must decide.
inline bool quick_int(const char*& q, const char* e, int32_t& v) {
  const char* r = q;
  if (e - r < 24) return false;
  while (is_space(static_cast<unsigned char>(*r)))
    if (e - ++r < 10) return false;
  bool neg = *r == '-';
  r += (*r == '-') | (*r == '+');
  uint64_t w;
  __builtin_memcpy(&w, r, 8);
  uint64_t hi = w & 0xf0f0f0f0f0f0f0f0ull, hi6 = (w + 0x0606060606060606ull) & 0xf0f0f0f0f0f0f0f0ull;
  uint64_t other = (hi ^ 0x3030303030303030ull) | (hi6 ^ 0x3030303030303030ull);  // non-digit bytes
  int len = other ? __builtin_ctzll(other) >> 3 : 8;
  if (len == 0 || len == 8) return false;
  uint32_t mag = eight_digits((w - 0x3030303030303030ull) << (8 * (8 - len)));
  q = r + len;
  v = neg ? -int32_t(mag) : int32_t(mag);
  return true;
}

inline bool scan_int(Scanner& s, int32_t& v) {
  if (!s.failed && quick_int(s.p, s.e, v)) return true;
  return scan_int_careful(s, v);
}

// Sign, digits, point, digits, exponent, as the stream takes a double.
bool scan_double(Scanner& s, double& v);

}  // namespace tri
