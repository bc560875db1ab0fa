// A buffered writer to a descriptor that remembers the first failed write
// instead of stopping, so the caller decides what a failure means. O(1)
// per byte written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tri {

// Buffered output to a descriptor; a failed write is remembered.
struct Writer {
  int fd = 1;
  std::vector<char> buf = std::vector<char>(1 << 16);
  size_t len = 0;
  int err = 0;
};

void flush(Writer& w);
void put_int(Writer& w, int64_t v);
void put_text(Writer& w, const char* text, size_t size);
// As put_text, for long runs of bytes made elsewhere.
void put_bytes(Writer& w, const char* p, size_t size);

}  // namespace tri
