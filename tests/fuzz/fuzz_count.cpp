// count_range's reader and count against the literal program, where the
// literal one is defined and quick: 2 <= n <= 64 and small values.
#include <algorithm>
#include <cstring>
#include <sstream>

#include "count/count.h"
#include "tests/fuzz/input.h"

using namespace tri;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input = fuzz_input(data, size);
  Scanner& s = input.scanner;
  ValuesRead r = read_values(s);

  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  int32_t n = 0;
  in >> n;
  if (n < 2) {
    if (r.error.empty()) __builtin_trap();
    return 0;
  }
  if (!r.error.empty()) {
    // Extraction stores 2147483647 on overflow, so that is the one n of 2 or more the reader may
    // refuse.
    if (n != 2147483647) __builtin_trap();
    return 0;
  }
  if (n > 64) return 0;
  std::vector<int32_t> a(size_t(n), 0);
  // Once an extraction has failed, later ones leave v untouched, so the initial zeros stand.
  for (int32_t& v : a) in >> v;
  std::sort(a.begin(), a.end());
  int32_t A = a.back();
  // These bounds keep 2 * A within int32_t and the loop under 200000 passes.
  if (A > 100000 || a[0] < -100000) return 0;
  int32_t count = 0;
  if (2 * A > 1) {
    int32_t sum = a[0] + a[1];
    // For sorted values 2 and 3, sum is 5 and A is 3, so i = 2, 3 and 4 pass.
    for (int32_t i = 1; i <= 2 * A - 1; ++i)
      if (i < sum && A < a[0] + i) ++count;
  }
  if (count != count_between(r.ex)) __builtin_trap();
  return 0;
}
