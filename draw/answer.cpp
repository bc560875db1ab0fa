/*
 * Turns answer text into an Answer in one forward pass, and drains a descriptor into a string. The
 * number parser moves the cursor only when it succeeds and read_answer checks what follows it, so
 * the first malformed line ends the parse with a message naming that line.
 */
#include "draw/answer.h"

#include <unistd.h>

#include <cerrno>

namespace tri {

namespace {

// One number at p: an optional sign and 1 to 11 digits.
bool number(const char*& p, const char* e, int64_t& v) {
  bool neg = p != e && *p == '-';
  const char* q = p + (p != e && (*p == '-' || *p == '+'));
  const char* digits = q;
  uint64_t m = 0;
  while (q != e && unsigned(*q - '0') < 10 && q - digits < 12) m = m * 10 + unsigned(*q++ - '0');
  // The loop takes at most 12 digits, so m cannot overflow, and a twelfth digit marks the number
  // as too long: 12345678901 passes, 123456789012 fails.
  if (q == digits || q - digits > 11) return false;
  v = neg ? -int64_t(m) : int64_t(m);
  p = q;
  return true;
}

bool in_range(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace

std::string read_answer(std::string_view text, Answer& a) {
  // Old contents go first, but cells read before a bad line stay in a.
  a = {};
  if (text.empty()) return "the answer is empty";
  if (text.back() != '\n') return "the last line has no line feed";
  // The text ends in a line feed, so no step below runs past it.
  const char* p = text.data();
  const char* e = p + text.size();
  for (size_t line = 1; p != e; ++line) {
    int64_t x = 0, y = 0;
    bool ok = number(p, e, x);
    if (line > 1) ok = ok && *p == ' ' && number(++p, e, y);
    if (ok && *p == '\r') ++p;
    auto at = [&] { return "line " + std::to_string(line); };
    if (!ok || *p != '\n') return at() + (line == 1 ? " is not a count" : " is not a cell 'x y'");
    ++p;
    if (line == 1) {
      a.count = x;
    } else if (!in_range(x) || !in_range(y)) {
      return at() + " is beyond the 32-bit range";
    } else {
      a.cells.push_back({int32_t(x), int32_t(y)});
    }
  }
  return "";
}

int read_all(int fd, std::string& text) {
  char buf[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    // A read interrupted by a signal is retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    text.append(buf, size_t(got));
  }
}

}  // namespace tri
