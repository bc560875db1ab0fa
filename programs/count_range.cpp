// count_range: reads n integers and prints how many i with 1 <= i < 2A lie
// strictly between A - a0 and a0 + a1 (A the largest value, a0 and a1 the
// two smallest).
#include <cstring>
#include <string>

#include "count/count.h"
#include "programs/cli.h"
#include "programs/input.h"
#include "text/source.h"

namespace {
const char kHelp[] =
    "usage: count_range [FILE]\n"
    "Reads n, then n integers; prints how many integers i with 1 <= i < 2A lie\n"
    "strictly between A - a0 and a0 + a1, where A is the largest value and a0,\n"
    "a1 are the two smallest. Missing values count as 0.\n"
    "Reads FILE, or standard input when FILE is - or absent.\n"
    "Options:\n"
    "  --help, --version\n"
    "Exit status: 0 count written, 1 bad input or failed write, 2 bad arguments.\n"
    "Examples:\n"
    "  make_instance values --cells 10 | count_range\n"
    "  make_instance values --cells 1000000 > values.txt && count_range values.txt\n";
}  // namespace

int main(int argc, char** argv) {
  using namespace tri;
  Args a = start(argc, argv, "count_range", kHelp, {}, 1);
  std::string path = a.operands.empty() ? "-" : a.operands[0];
  Source src;
  InputNames names = solver_names(path);
  if (int err = open_source(src, path, shrank_message(names))) fail("cannot open '" + path + "': " + std::strerror(err));
  ValuesRead r = read_values(src.scan);
  if (src.scan.read_errno) fail("cannot read " + names.file + ": " + std::strerror(src.scan.read_errno));
  close_source(src);
  if (!r.error.empty()) fail(r.error);
  for (const std::string& w : r.warnings) warn(w);
  Writer w;
  put_int(w, count_between(r.ex));
  put_text(w, "\n", 1);
  finish(w);
  return 0;
}
