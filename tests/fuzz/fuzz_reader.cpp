// The instance reader against formatted stream extraction, and within its
// input: the bytes are copied into an allocation of exactly their size. The
// same bytes cut into pieces of a few bytes and read on three threads give
// what one scan_ints call gives.
#include <cstring>
#include <sstream>

#include "lattice/io.h"
#include "tests/fuzz/input.h"
#include "text/split.h"

using namespace tri;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input = fuzz_input(data, size);
  Scanner& s = input.scanner;
  Instance got = read_text(s, 4096);
  int32_t n = got.n, cost = got.cost;
  double gamma = got.gamma;
  const std::vector<Cell>& xy = got.cells;
  const ReadReport& rep = got.report;

  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  int32_t wn = 0, wcost = 0;
  double wgamma = 0;
  in >> wn >> wcost >> wgamma;
  if (wn != n) __builtin_trap();
  if (rep.kind == ReadReport::kError) {
    if (wn >= 0 && wn <= 4096 && wn != 2147483647) __builtin_trap();
  } else {
    if (wcost != cost || std::memcmp(&wgamma, &gamma, sizeof gamma) != 0) __builtin_trap();
    std::vector<Cell> want(static_cast<size_t>(wn));
    for (Cell& c : want) in >> c.x >> c.y;
    if (want != xy) __builtin_trap();
  }

  size_t want = size % 700;
  std::vector<int32_t> a(want, 0), b(want, 0);
  Scanner sa = scan_memory(input.bytes.get(), size), sb = sa;
  Glue ga, gb;
  size_t na = scan_ints(sa, a.data(), want, ga);
  size_t nb = scan_ints_split(sb, b.data(), want, gb, 3, 0, 1 + size % 13);
  if (na != nb || a != b || sa.failed != sb.failed || ga.index != gb.index || ga.line != gb.line ||
      ga.byte != gb.byte)
    __builtin_trap();
  if (sa.failed && (sa.why != sb.why || line_at(sa) != line_at(sb))) __builtin_trap();
  return 0;
}
