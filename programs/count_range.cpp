// count_range: reads n integers and prints how many i with 1 <= i < 2A lie
// strictly between A - a0 and a0 + a1 (A the largest value, a0 and a1 the
// two smallest). The count is the length of an interval, so only those
// three values are kept: O(n) time, O(1) memory, whatever n is. The
// arithmetic is 64-bit, so no value can overflow it.
#include <algorithm>
#include <cstdint>
#include <string>

#include "programs/cli.h"
#include "programs/count.h"

static const char kHelp[] =
    "usage: count_range < values\n"
    "Reads n, then n integers; prints how many integers i with 1 <= i < 2A lie\n"
    "strictly between A - a0 and a0 + a1, where A is the largest value and a0,\n"
    "a1 are the two smallest. Missing values count as 0.\n"
    "Exit status: 0 count written, 1 bad input or failed write, 2 bad arguments.\n";

int main(int argc, char** argv) {
  start(argc, argv, "count_range", kHelp);
  Scanner s = scan_fd(0);
  int32_t n = 0;
  if (!scan_int(s, n)) {
    if (s.read_errno) fail("cannot read the input");
    if (s.why == Scanner::kRange) fail("the value count is beyond the 32-bit range");
    fail(s.why == Scanner::kEnd ? "the input is empty: it must start with a value count"
                                : "the input does not start with a value count");
  }
  if (n < 2) fail("the value count " + std::to_string(n) + " is below 2: the count needs the two smallest values");
  Extremes ex;
  int32_t k = 0;
  for (; k < n; ++k) {
    int32_t v = 0;
    bool ok = scan_int(s, v);
    add_value(ex, v);
    if (!ok) break;
  }
  if (k < n) {
    std::string what = s.why == Scanner::kEnd ? "the input ended after " + std::to_string(k) + " of " + std::to_string(n) + " values"
                       : s.why == Scanner::kRange ? "value " + std::to_string(k) + " is beyond the 32-bit range and reads as " + std::to_string(ex.last)
                                                  : "value " + std::to_string(k) + " is not a number";
    if (s.why != Scanner::kEnd) ++k;
    // Every value after the failed read stays 0.
    if (k < n) add_value(ex, 0);
    if (k + 1 < n) add_value(ex, 0);
    warn(what + "; the rest read as 0");
  }
  if (s.read_errno) fail("cannot read the input");
  Writer w;
  put_int(w, count_between(ex));
  put_text(w, "\n", 1);
  finish(w);
  return 0;
}
