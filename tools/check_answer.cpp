// check_answer: says whether an answer is a valid removal list for an
// instance read exactly as the solvers read it, damage included. O(n +
// answer) time.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lattice/answer.h"
#include "lattice/cellset.h"
#include "lattice/io.h"
#include "lattice/triangle.h"
#include "programs/cli.h"

using namespace tri;

namespace {

const char kHelp[] =
    "usage: check_answer INSTANCE [ANSWER]\n"
    "Reads an instance as the solvers do (a damaged one with the same warning,\n"
    "then the cells the solvers read) and an answer (standard input when no\n"
    "ANSWER is given; '-' names standard input for either one), checks that the\n"
    "count line equals the number of cell lines, that every answer cell is a\n"
    "cell of the instance, and that deleting them leaves no triangle; prints one\n"
    "summary line. The answer may have CRLF line ends and plus signs.\n"
    "Exit status: 0 valid, 1 not valid (the first problems are named) or the\n"
    "report could not be written, 2 a file cannot be read, its text is\n"
    "malformed, or the command line is wrong.\n";

const int kUnreadable = 2;

[[noreturn]] void bad(const std::string& what) {
  std::fprintf(stderr, "check_answer: error: %s\n", what.c_str());
  std::exit(kUnreadable);
}

// Standard output, or status 1 with a message: a report that was not
// delivered cannot stand for a valid answer.
void put_out(Writer& w, const std::string& what) {
  flush(w);
  if (w.err) {
    std::fprintf(stderr, "check_answer: error: cannot write the %s: %s\n", what.c_str(), std::strerror(w.err));
    std::exit(kExitBadInput);
  }
}

void say(const std::string& text, const char* what) {
  Writer w;
  put_text(w, text.data(), text.size());
  put_out(w, what);
  std::exit(0);
}

struct Operand {
  int fd;
  std::string name;  // for messages
};

Operand open_operand(const char* path) {
  if (std::strcmp(path, "-") == 0) return {0, "standard input"};
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) bad(std::string("cannot open ") + path + ": " + std::strerror(errno));
  return {fd, path};
}

std::string cell_text(Cell c) { return std::to_string(c.x) + " " + std::to_string(c.y); }

const char* noun(size_t k) { return k == 1 ? "cell" : "cells"; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> paths;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") say(kHelp, "help");
    if (a == "--version") say(std::string("check_answer ") + TRI_VERSION + "\n", "version");
    if (a.size() > 1 && a[0] == '-') bad("unknown option '" + a + "' (see --help)");
    paths.push_back(argv[i]);
  }
  if (paths.empty() || paths.size() > 2) bad("expected INSTANCE [ANSWER] (see --help)");
  if (paths.size() == 1) paths.push_back("-");
  if (std::strcmp(paths[0], "-") == 0 && std::strcmp(paths[1], "-") == 0)
    bad("only one of INSTANCE and ANSWER can be standard input (see --help)");
  start(1, argv, "check_answer", kHelp);

  Operand in = open_operand(paths[0]);
  Scanner s = scan_fd(in.fd);
  int32_t n = 0, cost = 0;
  double gamma = 0;
  std::vector<Cell> xy;
  ReadReport rep = read_text(s, n, cost, gamma, xy, cell_limit());
  if (s.read_errno) bad("cannot read " + in.name + ": " + std::strerror(s.read_errno));
  if (rep.kind == ReadReport::kError) bad(in.name + ": " + rep.message);
  if (rep.kind == ReadReport::kWarning) warn(in.name + ": " + rep.message);

  Operand an = open_operand(paths[1]);
  std::string text;
  if (int e = read_all(an.fd, text)) bad("cannot read " + an.name + ": " + std::strerror(e));
  Answer answer;
  std::string malformed = read_answer(text, answer);
  if (!malformed.empty()) bad(an.name + ": " + malformed);
  const std::vector<Cell>& removed = answer.cells;

  CellSet all = make_set(xy), left = make_set(xy);
  std::vector<std::string> problems;
  if (answer.count != int64_t(removed.size()))
    problems.push_back("the count line says " + std::to_string(answer.count) + " but " + std::to_string(removed.size()) + " " +
                       noun(removed.size()) + (removed.size() == 1 ? " follows" : " follow"));
  size_t stray = 0;
  for (Cell c : removed) {
    if (!contains(all, c)) {
      if (++stray <= 3) problems.push_back("cell " + cell_text(c) + " is not in the instance");
      continue;
    }
    erase(left, c);
  }
  auto triangles = [](const CellSet& set, std::vector<std::string>* name) {
    uint64_t t = 0;
    for_each_cell(set, [&](Cell p) {
      unsigned m = anchored(around_mask(set, p));
      for (int k = 0; k < 2; ++k) {
        if (!((m >> k) & 1)) continue;
        int d = anchor_dir(k);
        if (name && t < 3) {
          Cell a, b;
          around(p, d, a), around(p, d + 1, b);
          name->push_back("triangle " + cell_text(p) + ", " + cell_text(a) + ", " + cell_text(b) + " is left");
        }
        ++t;
      }
    });
    return t;
  };
  uint64_t before = triangles(all, nullptr), after = triangles(left, &problems);
  std::string out = "cells " + std::to_string(n) + ", triangles " + std::to_string(before) + ", removed " +
                    std::to_string(removed.size()) + ", triangles left " + std::to_string(after) + ": " +
                    (problems.empty() ? "valid" : "not valid") + "\n";
  for (const std::string& p : problems) out += "  " + p + "\n";
  if (stray > 3) out += "  and " + std::to_string(stray - 3) + " more " + noun(stray - 3) + " not in the instance\n";
  Writer w;
  put_text(w, out.data(), out.size());
  put_out(w, "report");
  return problems.empty() ? 0 : 1;
}
