#include "draw/answer.h"

namespace tri {

namespace {

// One number at p: an optional minus and 1 to 11 digits.
bool number(const char*& p, const char* e, int64_t& v) {
  bool neg = p != e && *p == '-';
  const char* q = p + neg;
  const char* digits = q;
  uint64_t m = 0;
  while (q != e && unsigned(*q - '0') < 10 && q - digits < 12) m = m * 10 + unsigned(*q++ - '0');
  if (q == digits || q - digits > 11) return false;
  v = neg ? -int64_t(m) : int64_t(m);
  p = q;
  return true;
}

bool in_range(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace

bool parse_answer(const char* text, size_t size, Answer& a, std::string& why) {
  a = {};
  const char* p = text;
  const char* e = text + size;
  if (size == 0) return why = "the answer is empty", false;
  if (e[-1] != '\n') return why = "the last line has no line feed", false;
  for (size_t line = 1; p != e; ++line) {
    int64_t x = 0, y = 0;
    bool ok = number(p, e, x);
    if (line > 1) ok = ok && *p == ' ' && number(++p, e, y);
    if (!ok || *p != '\n') {
      why = "line " + std::to_string(line) + " is not " + (line == 1 ? "a count" : "a cell 'x y'");
      return false;
    }
    ++p;
    if (line == 1) {
      a.count = x;
    } else if (!in_range(x) || !in_range(y)) {
      why = "line " + std::to_string(line) + " is beyond the 32-bit range";
      return false;
    } else {
      a.cells.push_back({int32_t(x), int32_t(y)});
    }
  }
  return true;
}

}  // namespace tri
