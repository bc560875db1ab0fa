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
  int fd = -1;
  bool own = false;  // fd was opened here
  void* map = nullptr;
  size_t map_size = 0;
  uint64_t size = 0;  // bytes to read, when known (a regular file)
};

// What to say when a mapped file shrinks while it is read (another process
// truncates it): the whole line for standard error, and the exit status.
struct Shrank {
  std::string line;
  int status = 1;
};

// Opens path, or standard input for "-". Returns 0, or the errno of a file
// that cannot be opened.
int open_source(Source& src, const std::string& path, const Shrank& shrank);
void close_source(Source& src);

}  // namespace tri
