// count_range: reads n integers and prints how many i with 1 <= i < 2A lie
// strictly between A - a0 and a0 + a1 (A the largest value, a0 and a1 the
// two smallest).
#include "count/count.h"
#include "programs/cli.h"

namespace {
const char kHelp[] =
    "usage: count_range < values\n"
    "Reads n, then n integers; prints how many integers i with 1 <= i < 2A lie\n"
    "strictly between A - a0 and a0 + a1, where A is the largest value and a0,\n"
    "a1 are the two smallest. Missing values count as 0.\n"
    "Exit status: 0 count written, 1 bad input or failed write, 2 bad arguments.\n";
}  // namespace

int main(int argc, char** argv) {
  using namespace tri;
  start(argc, argv, "count_range", kHelp);
  Scanner s = scan_fd(0);
  ValuesRead r = read_values(s);
  if (s.read_errno) fail("cannot read the input");
  if (!r.error.empty()) fail(r.error);
  if (!r.warning.empty()) warn(r.warning);
  Writer w;
  put_int(w, count_between(r.ex));
  put_text(w, "\n", 1);
  finish(w);
  return 0;
}
