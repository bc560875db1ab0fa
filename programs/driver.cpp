/*
 * Takes a lattice program from its command line to its written answer, around the strategy its
 * Program supplies. run settles the options before it reads, since reading may be long or wait for
 * someone typing. The cells then go from read_instance to the strategy, and what that returns goes
 * to write_answer. The strategy may reorder or free the cells, so figures about the input are
 * taken between the two. A Run carries the options, thread count and progress counter in, and the
 * strategy's own figures back out.
 */
#include "programs/driver.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "lattice/cellset.h"
#include "lattice/io.h"
#include "lattice/walk.h"
#include "programs/input.h"
#include "text/progress.h"

namespace tri {

namespace {

// Gives 0 when the usage cannot be read, so that the statistics line is still printed.
double peak_mb() {
  struct rusage u;
  if (::getrusage(RUSAGE_SELF, &u) != 0) return 0;
  return double(u.ru_maxrss) / 1024;  // kilobytes on Linux
}

// The instance's figures for --stats, taken before the strategy may change
// or free the cells.
std::string instance_stats(const std::vector<Cell>& xy) {
  // Repeated cells fall together in the set: the input 0 0, 0 0, 1 0, 0 1 gives cells 4, distinct
  // 3, triangles 1. The set is a second structure beside xy, freed on return, before the strategy
  // starts.
  CellSet s = make_set(xy);
  return "cells " + std::to_string(xy.size()) + ", distinct " + std::to_string(member_count(s)) + ", triangles " +
         std::to_string(count_triangles(s));
}

}  // namespace

std::vector<Option> input_options() { return {{"--threads", "N"}}; }

const char kInputHelp[] = "Reads the instance from FILE, or from standard input when FILE is - or absent.\n";
const char kThreadsHelp[] =
    "  --threads N how many threads may run, 1 to 256 (a file is read in pieces,\n"
    "              solve_best runs its two strategies at once, the exact programs\n"
    "              solve several groups at once); default: the cores, at most 8\n";
const char kCellsHelp[] =
    "Input: n cost gamma, then n cells 'x y'. Output: the count, then 'x y' lines.\n"
    "The six neighbours of x y are x+dx y+dy for (dx, dy) = (-1, 0), (0, -1),\n"
    "(1, -1), (1, 0), (0, 1), (-1, 1); three pairwise neighbours are a triangle:\n"
    "  0 0, 1 0, 0 1 is a triangle (every two differ by one of the offsets);\n"
    "  0 0, 1 0, 1 1 is not (1 1 minus 0 0 is (1, 1), not an offset).\n";

unsigned thread_count(const Args& a) {
  cpu_set_t set;
  // Counts the cores this process may be scheduled on, which can be fewer than the machine has,
  // and takes 1 when the call fails. With 64 cores the default is 8, yet an explicit "--threads
  // 64" is accepted.
  unsigned cores = sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set)) : 1;
  return unsigned(number_option(a, "--threads", std::clamp(cores, 1u, 8u), 1, 256));
}

std::vector<Cell> read_instance(const Args& a, size_t bytes_per_cell, unsigned threads) {
  std::string path = a.operands.empty() ? "-" : a.operands[0];
  // The empty last field is the message for a file that shrinks; read_input fills it in from the
  // names.
  ReadOptions o{cell_limit(bytes_per_cell), threads, progress_phase("reading", 0, true), {}};
  return read_input(path, solver_names(path), o).cells;
}

void write_answer(const std::vector<Cell>& cells, unsigned threads) {
  Writer w;
  put_answer(w, cells, threads);
  finish(w);
}

// The example for an exact program passes --max-steps, so a Program with exact set must also
// declare that option, or its own example would be refused.
std::string help_text(const Program& p) {
  std::string example = std::string("  make_instance blob --cells 10000 > blob.txt\n  ") + p.name +
                        (p.exact ? " --max-steps 100000000" : "") + " blob.txt > answer.txt\n" +
                        "  check_answer blob.txt answer.txt\n";
  return std::string("usage: ") + p.name + " [OPTIONS] [FILE]\n" + p.summary + kInputHelp + kCellsHelp +
         "A progress line appears on standard error when it is a terminal and a run\n"
         "lasts more than two seconds.\n"
         "Options:\n" + kThreadsHelp +
         "  --stats     after the answer, one line on standard error: cells, distinct\n"
         "              cells, triangles, the answer's size, wall seconds, peak memory\n" +
         p.options_help +
         "  --help, --version\n"
         "Exit status: 0 answer written, 1 bad input" +
         (p.exact ? ", too hard" : "") + " or failed write, 2 bad arguments.\n" + "Examples:\n" + example;
}

int run(const Program& p, int argc, char** argv) {
  // Taken before the command line is parsed, so the wall seconds cover reading, solving and
  // writing.
  auto begin = std::chrono::steady_clock::now();
  std::vector<Option> options = input_options();
  options.insert(options.end(), p.options.begin(), p.options.end());
  options.push_back({"--stats", nullptr});
  // The help text is built on every run, because start needs it before it knows whether --help was
  // given. start may exit here.
  Run r{start(argc, argv, p.name, help_text(p), options, 1), "", 1, nullptr};
  if (p.check_args) p.check_args(r.args);
  r.threads = thread_count(r.args);
  bool stats = given(r.args, "--stats");
  // usage prints without clearing the progress line, so the checks that can end in it come before
  // this.
  progress_start(p.name);
  // Someone at a terminal who typed only the program's name.
  if (r.args.operands.empty() && ::isatty(0))
    std::fprintf(stderr, "%s: reading the instance from standard input (end with Ctrl-D)\n", p.name);
  std::vector<Cell> xy = read_instance(r.args, p.bytes_per_cell, r.threads);
  std::string figures = stats ? instance_stats(xy) : "";
  r.progress = progress_phase("solving", 0);
  std::vector<Cell> out = p.solve(xy, r);
  progress_phase("writing", 0);
  write_answer(out, r.threads);
  // The progress line has to be gone before the statistics go to the same standard error.
  progress_stop();
  if (stats) {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // r.stats follows the count directly and so must be empty or begin with ", ", as in "removed
    // 12, groups 3".
    std::fprintf(stderr, "%s: %s, removed %zu%s, %.3f s, peak %.1f MB\n", p.name, figures.c_str(), out.size(),
                 r.stats.c_str(), seconds, peak_mb());
  }
  return 0;
}

}  // namespace tri
