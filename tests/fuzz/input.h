// The fuzzer's bytes in an allocation of exactly their size, so that any
// read past the input is caught by AddressSanitizer.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "text/scan.h"

struct FuzzInput {
  std::unique_ptr<char[]> bytes;
  tri::Scanner scanner;
};

inline FuzzInput fuzz_input(const uint8_t* data, size_t size) {
  FuzzInput in{std::unique_ptr<char[]>(new char[size ? size : 1]), {}};
  std::memcpy(in.bytes.get(), data, size);
  in.scanner = tri::scan_memory(in.bytes.get(), size);
  return in;
}
