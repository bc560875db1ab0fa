#include "count/count.h"

namespace tri {

ValuesRead read_values(Scanner& s) {
  ValuesRead r;
  int32_t n = 0;
  if (!scan_int(s, n)) {
    if (s.why == Scanner::kRange) r.error = "the value count is beyond the 32-bit range";
    else if (s.why == Scanner::kEnd) r.error = "the input is empty: it must start with a value count";
    else r.error = "the input does not start with a value count";
    return r;
  }
  if (n < 2) {
    r.error = "the value count " + std::to_string(n) + " is below 2: the count needs the two smallest values";
    return r;
  }
  int32_t k = 0;
  for (; k < n; ++k) {
    int32_t v = 0;
    bool ok = scan_int(s, v);
    add_value(r.ex, v);
    if (!ok) break;
  }
  if (k == n) return r;
  if (s.why == Scanner::kEnd) {
    r.warning = "the input ended after " + std::to_string(k) + " of " + std::to_string(n) + " values";
  } else {
    r.warning = "value " + std::to_string(k) +
                (s.why == Scanner::kRange ? " is beyond the 32-bit range and reads as " + std::to_string(r.ex.last)
                                          : std::string(" is not a number"));
    ++k;  // the failed read stored its value
  }
  r.warning += "; the rest read as 0";
  // Every value after the failed read stays 0; two of them are all that matter.
  if (k < n) add_value(r.ex, 0);
  if (k + 1 < n) add_value(r.ex, 0);
  return r;
}

}  // namespace tri
