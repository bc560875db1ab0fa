/*
 * Parses an answer's text, a count on the first line and a cell 'x y' on each later one, and reads
 * a descriptor to its end. Parsing stops at the first bad line with a message, and an empty
 * message means success. Cells read before a failure stay in the result.
 */
#include "lattice/answer.h"

#include <unistd.h>

#include <cerrno>

namespace tri {

namespace {

// Whole numbers separated by single spaces: an optional sign, then at most
// eleven digits, so the value fits easily and a range test can follow.
bool parse_line(std::string_view line, std::vector<int64_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    size_t j = i;
    bool neg = line[j] == '-';
    if (line[j] == '-' || line[j] == '+') ++j;
    size_t digits = j;
    int64_t v = 0;
    while (j < line.size() && line[j] >= '0' && line[j] <= '9') v = v * 10 + (line[j++] - '0');
    if (j == digits || j - digits > 11) return false;
    out.push_back(neg ? -v : v);
    // A trailing space fails here; a doubled one fails in the next round, which finds no digits.
    if (j < line.size() && (line[j] != ' ' || j + 1 == line.size())) return false;
    i = j + 1;
  }
  // An empty line also gets here, with no numbers, and fails the caller's size test.
  return true;
}

}  // namespace

std::string read_answer(std::string_view text, Answer& a) {
  a = {};
  if (text.empty()) return "the answer is empty";
  if (text.back() != '\n') return "the last line has no line feed";
  std::vector<int64_t> v;
  size_t line_no = 0;
  for (size_t i = 0; i < text.size();) {
    // The check for a final line feed above means find succeeds for every line.
    size_t j = text.find('\n', i);
    std::string_view line = text.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_no;
    std::string at = "line " + std::to_string(line_no);
    if (!parse_line(line, v) || v.size() != (line_no == 1 ? 1u : 2u))
      return at + (line_no == 1 ? " is not a count" : " is not a cell 'x y'");
    if (line_no == 1) {
      a.count = v[0];
    } else {
      for (int64_t c : v)
        if (c < INT32_MIN || c > INT32_MAX) return at + " is beyond the 32-bit range";
      a.cells.push_back({int32_t(v[0]), int32_t(v[1])});
    }
    i = j + 1;
  }
  return "";
}

// Returns 0 or the errno; text is appended to, so it keeps what arrived before an error.
int read_all(int fd, std::string& text) {
  char buf[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    text.append(buf, size_t(got));
  }
}

}  // namespace tri
