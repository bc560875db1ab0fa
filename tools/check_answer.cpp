// check_answer: says whether an answer is a valid removal list for an
// instance. O(n + answer) time.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lattice/cellset.h"
#include "lattice/io.h"
#include "lattice/triangle.h"
#include "programs/cli.h"

using namespace tri;

namespace {

const char kHelp[] =
    "usage: check_answer INSTANCE_FILE [ANSWER_FILE]\n"
    "Reads an instance as the solvers do and an answer (standard input when no\n"
    "ANSWER_FILE is given), checks that the count line equals the number of cell\n"
    "lines, that every answer cell is a cell of the instance, and that deleting\n"
    "them leaves no triangle; prints one summary line.\n"
    "Exit status: 0 valid, 1 not valid (the first problems are named), 2 a file\n"
    "cannot be read or its text is malformed.\n";

[[noreturn]] void bad(const std::string& what) {
  std::fprintf(stderr, "check_answer: error: %s\n", what.c_str());
  std::exit(2);
}

int open_file(const char* path) {
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) bad(std::string("cannot open ") + path + ": " + std::strerror(errno));
  return fd;
}

std::string cell_text(Cell c) { return std::to_string(c.x) + " " + std::to_string(c.y); }

// One line of the answer: digits with an optional minus sign, separated by
// single spaces, as the solvers write it.
bool parse_line(const std::string& line, std::vector<int64_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    size_t j = i;
    if (line[j] == '-') ++j;
    size_t digits = j;
    while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
    if (j == digits || j - digits > 11) return false;
    out.push_back(std::stoll(line.substr(i, j - i)));
    if (j < line.size() && (line[j] != ' ' || j + 1 == line.size())) return false;
    i = j + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc < 2 || argc > 3) bad("expected INSTANCE_FILE [ANSWER_FILE] (see --help)");
  start(1, argv, "check_answer", kHelp);

  Scanner s = scan_fd(open_file(argv[1]));
  int32_t n = 0, cost = 0;
  double gamma = 0;
  std::vector<Cell> xy;
  ReadReport rep = read_text(s, n, cost, gamma, xy, cell_limit());
  if (s.read_errno) bad(std::string("cannot read ") + argv[1] + ": " + std::strerror(s.read_errno));
  if (rep.kind == ReadReport::kError) bad(std::string(argv[1]) + ": " + rep.message);
  if (rep.kind == ReadReport::kWarning) bad(std::string(argv[1]) + ": " + rep.message);

  // The answer, line by line.
  int afd = argc == 3 ? open_file(argv[2]) : 0;
  const char* aname = argc == 3 ? argv[2] : "standard input";
  std::string text;
  {
    std::vector<char> buf(1 << 20);
    for (;;) {
      ssize_t got = ::read(afd, buf.data(), buf.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) bad(std::string("cannot read ") + aname + ": " + std::strerror(errno));
      if (got == 0) break;
      text.append(buf.data(), size_t(got));
    }
  }
  if (text.empty()) bad(std::string(aname) + ": the answer is empty");
  if (text.back() != '\n') bad(std::string(aname) + ": the last line has no line feed");
  std::vector<Cell> removed;
  int64_t count = -1;
  std::vector<int64_t> v;
  size_t line_no = 0;
  for (size_t i = 0; i < text.size();) {
    size_t j = text.find('\n', i);
    std::string line = text.substr(i, j - i);
    ++line_no;
    if (!parse_line(line, v) || v.size() != (line_no == 1 ? 1u : 2u))
      bad(std::string(aname) + ": line " + std::to_string(line_no) + " is not " +
          (line_no == 1 ? "a count" : "a cell 'x y'"));
    if (line_no == 1) {
      count = v[0];
    } else {
      for (int64_t c : v)
        if (c < INT32_MIN || c > INT32_MAX) bad(std::string(aname) + ": line " + std::to_string(line_no) + " is beyond the 32-bit range");
      removed.push_back({int32_t(v[0]), int32_t(v[1])});
    }
    i = j + 1;
  }

  CellSet all = make_set(xy), left = make_set(xy);
  std::vector<std::string> problems;
  if (count != int64_t(removed.size()))
    problems.push_back("the count line says " + std::to_string(count) + " but " + std::to_string(removed.size()) +
                       " cells follow");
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
  std::printf("cells %d, triangles %llu, removed %zu, triangles left %llu: %s\n", n, (unsigned long long)before,
              removed.size(), (unsigned long long)after, problems.empty() ? "valid" : "not valid");
  for (const std::string& p : problems) std::printf("  %s\n", p.c_str());
  if (stray > 3) std::printf("  and %zu more cells not in the instance\n", stray - 3);
  return problems.empty() ? 0 : 1;
}
