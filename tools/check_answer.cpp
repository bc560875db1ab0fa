// check_answer: says whether an answer is a valid removal list for an
// instance read exactly as the solvers read it, damage included, and for a
// valid one how far it may be from the shortest. O(n log n + answer) time,
// and for the bound the exact search's work (exact/search.h).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exact/search.h"
#include "lattice/answer.h"
#include "lattice/cellset.h"
#include "lattice/io.h"
#include "lattice/walk.h"
#include "programs/cli.h"
#include "programs/input.h"
#include "programs/driver.h"
#include "text/progress.h"

using namespace tri;

namespace {

const char kHelp[] =
    "usage: check_answer INSTANCE [ANSWER]\n"
    "Says whether an answer is a valid removal list for an instance.\n"
    "Reads the instance as the solvers do (a damaged one with the same warning,\n"
    "then the cells the solvers read) and the answer from ANSWER or, without it,\n"
    "standard input; '-' names standard input for either one. Checks that the\n"
    "count line equals the number of cell lines, that every answer cell is a\n"
    "cell of the instance and that deleting them leaves no triangle; prints one\n"
    "summary line, and for a valid answer a proven lower bound on the length of\n"
    "every list and the gap to it: the bound solve_subsets names with the same\n"
    "--max-steps, which costs its search's work. The answer may have CRLF line\n"
    "ends and plus signs. A progress line appears on standard error when it is\n"
    "a terminal and a run lasts more than two seconds.\n"
    "Options:\n"
    "  --threads N how many threads the bound's search may use, 1 to 256;\n"
    "              default: the cores, at most 8\n"
    "  --max-steps N\n"
    "              the most search steps for the bound of one group of triangles\n"
    "              (default as solve_subsets)\n"
    "  --no-bound  only say whether the answer is valid\n"
    "  --help, --version\n"
    "Exit status: 0 valid, 1 not valid (the first problems are named) or the\n"
    "report could not be written, 2 a file cannot be read, its text is\n"
    "malformed, or the command line is wrong.\n"
    "Examples:\n"
    "  solve_best blob.txt | check_answer blob.txt\n"
    "  check_answer blob.txt answer.txt\n";

// Kept apart from status 1, so that a script can tell an answer that is not valid from a file that
// could not be read.
const int kUnreadable = 2;

int open_answer(const std::string& path) {
  if (path == "-") return 0;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) fail("cannot open '" + path + "': " + std::strerror(errno), kUnreadable);
  return fd;
}

std::string cell_text(Cell c) { return std::to_string(c.x) + " " + std::to_string(c.y); }

// Zero takes the plural too, as in "0 cells follow".
const char* noun(size_t k) { return k == 1 ? "cell" : "cells"; }

}  // namespace

// Findings are gathered in problems and the whole report in out, and nothing goes to standard
// output until the end. An answer is valid exactly when problems is empty, so a new check has only
// to add a line there to change both the summary and the exit status.
int main(int argc, char** argv) {
  Args args = start(argc, argv, "check_answer", kHelp, {{"--threads", "N"}, {"--max-steps", "N"}, {"--no-bound", nullptr}}, 2);
  uint64_t steps = number_option(args, "--max-steps", 0, 1, uint64_t(1) << 62);  // 0: as solve_subsets by default
  unsigned threads = thread_count(args);
  std::vector<std::string>& paths = args.operands;
  if (paths.empty()) usage("expected INSTANCE [ANSWER]");
  // Filled in before the next check, so that "check_answer -" is refused as well: it would need
  // standard input for both texts.
  if (paths.size() == 1) paths.push_back("-");
  if (paths[0] == "-" && paths[1] == "-") usage("only one of INSTANCE and ANSWER can be standard input");

  progress_start("check_answer");
  // An answer that cannot be opened is said before the instance is read.
  int answer_fd = open_answer(paths[1]);
  Instance in = read_input(paths[0], tool_names(paths[0]), {cell_limit(), threads, nullptr, {}}, kUnreadable);
  const std::vector<Cell>& xy = in.cells;

  InputNames names = tool_names(paths[1]);
  std::string text;
  // The result is an error number, 0 for success, and is kept in e rather than looked up in errno.
  if (int e = read_all(answer_fd, text)) fail("cannot read " + names.file + ": " + std::strerror(e), kUnreadable);
  Answer answer;
  // An empty string means the text was well formed; otherwise it is the message, which goes right
  // after the name of the input.
  std::string malformed = read_answer(text, answer);
  if (!malformed.empty()) fail(names.text + malformed, kUnreadable);
  const std::vector<Cell>& removed = answer.cells;

  progress_phase("checking", 0);
  // Two sets of the same cells: all stays whole, to test membership and count the triangles there
  // were, while left loses each removed cell and shows what remains.
  CellSet all = make_set(xy), left = make_set(xy);
  std::vector<std::string> problems;
  // A wrong count makes the answer not valid but does not end the run, so the cells are still
  // checked. A count line of 5 before 4 cells gives "the count line says 5 but 4 cells follow".
  if (answer.count != int64_t(removed.size())) {
    size_t k = removed.size();
    problems.push_back("the count line says " + std::to_string(answer.count) + " but " + std::to_string(k) + " " +
                       noun(k) + (k == 1 ? " follows" : " follow"));
  }
  size_t stray = 0;
  for (Cell c : removed) {
    // Looked up in all, not in left, so a cell listed twice is not taken for a stray one the
    // second time.
    if (!contains(all, c)) {
      // Counts every stray cell but names the first three; the report adds the rest as a number.
      // With 5 stray cells, three lines name them and a last one says "and 2 more cells not in the
      // instance".
      if (++stray <= 3) problems.push_back("cell " + cell_text(c) + " is not in the instance");
      continue;
    }
    erase(left, c);
  }
  uint64_t before = count_triangles(all), after = 0;
  for_each_triangle(left, [&](Cell p, int d) {
    // The count goes up before the early return, so after ends as the full number of triangles
    // left although only the first three are named. The walk therefore must not be cut short: the
    // summary line prints that number.
    if (after++ >= 3) return;
    auto [a, b, c] = corners(p, d);
    problems.push_back("triangle " + cell_text(a) + ", " + cell_text(b) + ", " + cell_text(c) + " is left");
  });
  std::string out = "cells " + std::to_string(in.n) + ", triangles " + std::to_string(before) + ", removed " +
                    std::to_string(removed.size()) + ", triangles left " + std::to_string(after) + ": " +
                    (problems.empty() ? "valid" : "not valid") + "\n";
  for (const std::string& p : problems) out += "  " + p + "\n";
  if (stray > 3) out += "  and " + std::to_string(stray - 3) + " more " + noun(stray - 3) + " not in the instance\n";
  // Only a valid list has a length worth comparing with the bound, and the search can be long, so
  // it is skipped when a problem was found or --no-bound was given.
  if (problems.empty() && !given(args, "--no-bound")) {
    // How far the answer may be from the shortest.
    ExactOptions options = budget_options(steps);
    options.threads = threads;
    int64_t lower = cover_lower_bound(xy, options);
    char line[96];
    // The gap is relative to the bound: 105 removed against a lower bound of 100 prints 5.0 %. The
    // subtraction is done in signed numbers, and a bound of 0 prints 0.0 instead of dividing by
    // zero.
    std::snprintf(line, sizeof line, "removed %zu, lower bound %lld, gap %.1f %%\n", removed.size(), (long long)lower,
                  lower > 0 ? 100.0 * double(int64_t(removed.size()) - lower) / double(lower) : 0.0);
    out += line;
  }
  // Comes after the bound, which can be the longest part of the run, and before the report is
  // written.
  progress_stop();
  Writer w;
  put_text(w, out.data(), out.size());
  finish(w, "report");  // a report that was not delivered cannot stand for a valid answer
  return problems.empty() ? 0 : 1;
}
