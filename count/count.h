// The two smallest and the largest of a list of values, and the count of
// integers i, 1 <= i <= 2A - 1, with A - a0 < i < a0 + a1. O(1) per value.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "text/scan.h"

namespace tri {

struct Extremes {
  int64_t a0 = std::numeric_limits<int64_t>::max();  // smallest
  int64_t a1 = std::numeric_limits<int64_t>::max();  // second smallest
  int64_t top = std::numeric_limits<int64_t>::min();  // largest, A
  int64_t last = 0;
};

inline void add_value(Extremes& e, int64_t v) {
  e.last = v;
  if (v < e.a1) {
    if (v < e.a0) {
      e.a1 = e.a0;
      e.a0 = v;
    } else {
      e.a1 = v;
    }
  }
  e.top = std::max(e.top, v);
}

// Needs at least two values.
inline int64_t count_between(const Extremes& e) {
  int64_t A = e.top;
  if (A < 1) return 0;
  int64_t lo = std::max<int64_t>(1, A - e.a0 + 1);
  int64_t hi = std::min<int64_t>(2 * A - 1, e.a0 + e.a1 - 1);
  return std::max<int64_t>(0, hi - lo + 1);
}

// Reads n, then n values, as formatted extraction would: after a failed read
// the rest are 0. An empty error means the count can be computed; warnings
// name the first number run straight into another byte (when that came
// first) and the failed read, positions from 1 with their line.
struct ValuesRead {
  Extremes ex;
  std::string error;
  std::vector<std::string> warnings;
};
ValuesRead read_values(Scanner& s);

}  // namespace tri
