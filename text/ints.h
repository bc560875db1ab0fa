// Many integers in a row, as successive scan_int calls would read them, with
// the clean stretches taken 64 bytes at a time: byte classes as bit masks,
// every number's start and end from those masks (so no number waits for the
// one before it), the digits of four numbers at a time converted in wide
// registers, and where some number has nine to sixteen digits, every
// number as two halves of eight, two numbers at a time.
// Damage, a block's end and numbers that may not fit in 32 bits go to
// scan_int. O(1) per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/scan.h"

namespace tri {

// The first number read that runs straight into a byte other than white
// space ("0x3", "12abc", "3-4"): which one, on which line, and that byte.
struct Glue {
  static constexpr size_t kNone = ~size_t{0};
  size_t index = kNone;
  size_t line = 0;
  char byte = 0;
};

// A byte for a message: 'x' when it can be shown, else "byte 0x01".
std::string byte_text(char c);

// Reads up to want integers into out (4 bytes each, in the machine's order)
// and returns how many were read. When fewer, the next read failed: s says
// why, and unless the text had ended, out[returned] holds what the failed
// read stored. first is the index of out[0] for glue.
size_t scan_ints(Scanner& s, void* out, size_t want, Glue& glue, size_t first = 0);

// The classes of 64 bytes, one bit per byte, lowest bit first.
struct ByteClasses {
  uint64_t digit, sign, minus, space;
};
ByteClasses classes(const char* p);        // wide registers where there are any
ByteClasses classes_plain(const char* p);  // one byte at a time

// The kernel alone: clean numbers from p while 80 bytes remain before e.
// Stops before anything scan_int must decide. Returns how many were read.
size_t clean_run(const char*& p, const char* e, char* out, size_t want);

}  // namespace tri
