// A buffered scanner over a descriptor or a block of memory, with the number
// syntax of formatted stream extraction in the classic locale: an optional
// sign and decimal digits for integers; sign, digits, point, digits and
// exponent for reals. O(1) per byte; a run of digits of any length costs
// O(1) memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/counter.h"

namespace tri {

// Reads bytes from a descriptor in large blocks, or from memory. Once a read
// fails, every later read fails and leaves its target unchanged, as with a
// stream in its failed state.
//
// Memory may be shown a window at a time (refill moves e towards end); when
// it is a file mapping, the pages already read are given back at each step,
// so that a large file never stays resident as a whole.
struct Scanner {
  enum Why { kFine, kEnd, kNotNumber, kRange };
  int fd = -1;  // -1: the bytes are all in memory
  const char* p = nullptr;
  const char* e = nullptr;      // end of the bytes at hand
  const char* end = nullptr;    // memory: end of all the bytes
  const char* begin = nullptr;  // memory: the text's first byte; descriptor: the block's
  size_t lines = 0;             // line ends before begin
  size_t window = 0;            // memory: bytes shown per refill, 0 for all at once
  bool release = false;         // memory: give back the pages before p on refill
  const char* kept = nullptr;   // memory: the first byte not given back
  Progress* progress = nullptr;  // where to report the bytes shown or read, if anywhere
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

// Maps the pages of [from, to) of a file mapping in one go (a hint).
void map_in(const char* from, const char* to);

// For memory with release set: gives back the whole pages between s.kept
// and s.p, which are read for good.
void give_back(Scanner& s);

// The line (from 1) that holds the byte at s.p.
size_t line_at(const Scanner& s);

// An optional sign and decimal digits. A failed read stores 0, or the nearest
// bound when the number is beyond the 32-bit range.
bool scan_int(Scanner& s, int32_t& v);

// Sign, digits, point, digits, exponent, as the stream takes a double.
bool scan_double(Scanner& s, double& v);

}  // namespace tri
