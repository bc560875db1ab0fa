#include "programs/driver.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "lattice/cellset.h"
#include "lattice/io.h"
#include "lattice/triangle.h"
#include "text/progress.h"

namespace tri {

namespace {

// The size of standard input when it is a regular file, else 0 (unknown).
uint64_t input_size() {
  struct stat st;
  if (::fstat(0, &st) == 0 && S_ISREG(st.st_mode)) return uint64_t(st.st_size);
  return 0;
}

double peak_mb() {
  struct rusage u;
  if (::getrusage(RUSAGE_SELF, &u) != 0) return 0;
  return double(u.ru_maxrss) / 1024;  // kilobytes on Linux
}

// The instance's figures for --stats, taken before the strategy may change
// or free the cells.
std::string instance_stats(const std::vector<Cell>& xy) {
  CellSet s = make_set(xy);
  uint64_t distinct = 0;
  for (uint64_t w : s.words) distinct += unsigned(std::popcount(w));
  return "cells " + std::to_string(xy.size()) + ", distinct " + std::to_string(distinct) + ", triangles " +
         std::to_string(count_triangles(s));
}

}  // namespace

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
  return std::string("usage: ") + p.name + " [OPTIONS] < instance\n" + p.summary +
         "Options:\n"
         "  --stats     after the answer, one line on standard error: cells, distinct\n"
         "              cells, triangles, the answer's size, wall seconds, peak memory\n" +
         p.options_help +
         "  --help, --version\n"
         "A progress line appears on standard error when it is a terminal and a run\n"
         "lasts more than two seconds.\n"
         "Input: n cost gamma, then n cells 'x y'. Output: the count, then 'x y' lines.\n"
         "Exit status: 0 answer written, 1 bad input" +
         (p.exact ? ", too hard" : "") + " or failed write, 2 bad arguments.\n";
}

int run(const Program& p, int argc, char** argv) {
  auto begin = std::chrono::steady_clock::now();
  std::vector<Option> options = p.options;
  options.push_back({"--stats", nullptr});
  Run r{start(argc, argv, p.name, help_text(p), options), ""};
  if (p.check_args) p.check_args(r.args);
  bool stats = given(r.args, "--stats");
  progress_start(p.name);
  progress_phase("reading", input_size(), true);
  std::vector<Cell> xy = read_instance(p.bytes_per_cell);
  std::string figures = stats ? instance_stats(xy) : "";
  progress_phase("solving", 0);
  std::vector<Cell> out = p.solve(xy, r);
  progress_phase("writing", 0);
  write_answer(out);
  progress_stop();
  if (stats) {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::fprintf(stderr, "%s: %s, removed %zu%s, %.3f s, peak %.1f MB\n", p.name, figures.c_str(), out.size(),
                 r.stats.c_str(), seconds, peak_mb());
  }
  return 0;
}

}  // namespace tri
