/*
 * Reads a count and then that many values from a scanner, folding them into running extremes, so
 * memory for the values does not grow with the count. A bad count returns at once with an error. A
 * bad value stops the scan but still gives a result, with zeros for the rest and a warning.
 */
#include "count/count.h"

#include <algorithm>

#include "text/ints.h"

namespace tri {

namespace {

std::string on_line(const Scanner& s) { return "line " + std::to_string(line_at(s)) + ": "; }

}  // namespace

ValuesRead read_values(Scanner& s) {
  ValuesRead r;
  int32_t n = 0;
  if (!scan_int(s, n)) {
    if (s.why == Scanner::kRange) r.error = "the value count is beyond the 32-bit range";
    else if (s.why == Scanner::kEnd) r.error = "the input is empty: it must start with a value count";
    else r.error = "the input does not start with a value count";
    return r;
  }
  Glue glue;
  int c = peek_char(s);
  // Index 0 stands for the count itself, since values are numbered from 1.
  if (c >= 0 && !is_space(c)) glue = {0, line_at(s), char(c)};
  if (n < 2) {
    r.error = "the value count " + std::to_string(n) + " is below 2: the count needs the two smallest values";
    return r;
  }
  // A block of values at a time, folded into the extremes as it comes.
  int32_t block[4096];
  size_t k = 0, count = size_t(n);
  bool failed = false;
  while (k < count && !failed) {
    // With n = 5000 the passes want 4096 and then 904 values, the second starting at position
    // 4097.
    size_t want = std::min(count - k, sizeof block / sizeof *block);
    size_t got = scan_ints(s, block, want, glue, k + 1);
    for (size_t i = 0; i < got; ++i) add_value(r.ex, block[i]);
    k += got;
    if (got < want) {
      add_value(r.ex, s.why == Scanner::kEnd ? 0 : block[got]);
      failed = true;
    }
  }
  if (glue.index != Glue::kNone)
    r.warnings.push_back("line " + std::to_string(glue.line) + ": " +
                         (glue.index ? "value " + std::to_string(glue.index) : std::string("the value count")) +
                         " is followed directly by " + byte_text(glue.byte));
  if (!failed) return r;
  std::string w;
  if (s.why == Scanner::kEnd) {
    w = "the input ended after " + std::to_string(k) + " of " + std::to_string(n) + " values";
  } else {
    // Reads last before the zeros below go through add_value, which overwrites it.
    w = on_line(s) + "value " + std::to_string(k + 1) +
        (s.why == Scanner::kRange ? " is beyond the 32-bit range and reads as " + std::to_string(r.ex.last)
                                  : std::string(" is not a number"));
    ++k;  // the failed read stored its value
  }
  r.warnings.push_back(w + "; the rest read as 0");
  // Every value after the failed read stays 0; two of them are all that matter.
  if (k < count) add_value(r.ex, 0);
  // A third zero would change nothing, as add_value moves a0 and a1 only for a strictly smaller
  // value.
  if (k + 1 < count) add_value(r.ex, 0);
  return r;
}

}  // namespace tri
