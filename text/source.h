// Where a program's input comes from: standard input or a named file. A
// regular file is mapped into memory and shown to the scanner a few
// megabytes at a time, each stretch given back once read; anything else is
// read in blocks. O(1) to open; nothing is read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/scan.h"

namespace tri {

struct Source {
  Scanner scan;
  std::string name;  // for messages: "the input" or the quoted path
  int fd = -1;
  bool own = false;  // fd was opened here
  void* map = nullptr;
  size_t map_size = 0;
  uint64_t size = 0;  // bytes to read, when known (a regular file)
};

// Opens path, or standard input for "-". Returns 0, or the errno of a file
// that cannot be opened. program names the messages of a mapped file that
// shrinks while it is read, which end the program with status 1.
int open_source(Source& src, const std::string& path, const char* program);
void close_source(Source& src);

}  // namespace tri
