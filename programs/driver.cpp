#include "programs/driver.h"

#include <cstring>

#include "lattice/io.h"

namespace tri {

std::vector<Cell> read_instance(size_t bytes_per_cell) {
  Scanner s = scan_fd(0);
  int32_t n = 0, cost = 0;
  double gamma = 0;
  std::vector<Cell> xy;
  ReadReport r = read_text(s, n, cost, gamma, xy, cell_limit(bytes_per_cell));
  if (s.read_errno) fail(std::string("cannot read the input: ") + std::strerror(s.read_errno));
  if (r.kind == ReadReport::kError) fail(r.message);
  if (r.kind == ReadReport::kWarning) warn(r.message);
  return xy;
}

void write_answer(const std::vector<Cell>& cells) {
  Writer w;
  put_answer(w, cells);
  finish(w);
}

std::string help_text(const Program& p) {
  return std::string("usage: ") + p.name + " < instance\n" + p.summary + p.options_help +
         "Input: n cost gamma, then n cells 'x y'. Output: the count, then 'x y' lines.\n"
         "Exit status: 0 answer written, 1 bad input" +
         (p.exact ? ", too hard" : "") + " or failed write, 2 bad arguments.\n";
}

int run(const Program& p, int argc, char** argv) {
  Run r{start(argc, argv, p.name, help_text(p), p.options)};
  std::vector<Cell> xy = read_instance(p.bytes_per_cell);
  write_answer(p.solve(xy, r));
  return 0;
}

}  // namespace tri
