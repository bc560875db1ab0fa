/*
 * Parses white-space-separated integers and reals from a Scanner whose bytes between p and e are
 * shown or loaded a stretch at a time. The readers take bytes through peek_char, which calls
 * refill when p reaches e; refill either moves e along the memory or overwrites the block buffer
 * from the descriptor. A failed read sets s.failed, which makes later reads return at once. Line
 * numbers are not tracked while reading: line_at counts line ends on demand.
 */
#include "text/scan.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "text/cpu.h"

namespace tri {

Scanner scan_memory(const char* data, size_t size) {
  Scanner s;
  s.p = s.begin = s.kept = data;
  s.e = s.end = data + size;
  return s;
}

Scanner scan_fd(int fd, size_t block) {
  Scanner s;
  s.fd = fd;
  s.buf.resize(block);
  s.p = s.e = s.begin = s.buf.data();
  return s;
}

namespace {

// Eight bytes at a time: a byte of w ^ 0x0a.. is zero exactly at a line end.
__attribute__((always_inline)) inline size_t count_lines_body(const char* a, const char* b) {
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
  size_t k = 0;
  for (; b - a >= 8; a += 8) {
    uint64_t w;
    std::memcpy(&w, a, 8);
    w ^= 0x0a0a0a0a0a0a0a0aull;
    // Adding 0x7f to a byte's low seven bits sets its top bit unless they are all zero, and cannot
    // carry into the next byte. Or-ing w covers bytes of 0x80 and up, so after the complement just
    // the zero bytes keep one bit each.
    k += size_t(__builtin_popcountll(~(((w & kLow7) + kLow7) | w | kLow7)));
  }
  for (; a < b; ++a) k += *a == '\n';
  return k;
}

TRI_KERNEL(size_t, count_lines, (const char* a, const char* b), (a, b))

}  // namespace

void map_in(const char* from, const char* to) {
#ifdef MADV_POPULATE_READ
  // One call maps the stretch instead of a fault every few pages.
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t a = uintptr_t(from) & ~(page - 1);
  if (uintptr_t(to) > a) madvise(reinterpret_cast<void*>(a), uintptr_t(to) - a, MADV_POPULATE_READ);
#else
  (void)from;
  (void)to;
#endif
}

// Rounds kept up and p down, so a page that still holds unread bytes stays. With 4096-byte pages,
// kept at 100 and p at 10000 release 4096 to 8192. Suits file mappings only: a later touch reads
// the page from the file again.
void give_back(Scanner& s) {
  if (!s.release) return;
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t from = (uintptr_t(s.kept) + page - 1) & ~(page - 1), to = uintptr_t(s.p) & ~(page - 1);
  if (to <= from) return;
  madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  s.kept = reinterpret_cast<const char*>(to);
}

size_t line_at(const Scanner& s) { return s.lines + count_lines(s.begin, s.p) + 1; }

bool refill(Scanner& s) {
  if (s.fd < 0) {
    if (s.e == s.end) return false;
    give_back(s);
    const char* from = s.e;
    s.e = s.window && size_t(s.end - s.e) > s.window ? s.e + s.window : s.end;
    if (s.release) map_in(from, s.e);
    progress_at(s.progress, uint64_t(s.e - s.begin));
    return true;
  }
  // Must come before the read, which overwrites the block these line ends are in.
  s.lines += count_lines(s.buf.data(), s.e);
  for (;;) {
    ssize_t got = ::read(s.fd, s.buf.data(), s.buf.size());
    if (got > 0) {
      s.p = s.buf.data();
      s.e = s.p + got;
      s.bytes_read += uint64_t(got);
      progress_at(s.progress, s.bytes_read);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) s.read_errno = errno;
    // With fd at -1 and e equal to end, later refills take the memory branch and return false
    // without another read.
    s.fd = -1;
    s.p = s.e = s.end = s.buf.data();
    return false;
  }
}

namespace {
bool skip_space(Scanner& s) {
  for (;;) {
    int c = peek_char(s);
    if (c < 0) {
      s.failed = true;
      s.why = Scanner::kEnd;
      return false;
    }
    if (!is_space(c)) return true;
    ++s.p;
  }
}

bool fail_read(Scanner& s, Scanner::Why why) {
  s.failed = true;
  s.why = why;
  return false;
}
}  // namespace

bool scan_int(Scanner& s, int32_t& v) {
  if (s.failed || !skip_space(s)) return false;  // target unchanged
  int c = peek_char(s);
  bool neg = false;
  if (c == '+' || c == '-') {
    neg = c == '-';
    ++s.p;
    c = peek_char(s);
  }
  uint64_t mag = 0;
  bool any = false;
  constexpr uint64_t kBig = uint64_t{1} << 31;
  for (;;) {
    // Fast path over the bytes already buffered.
    const char* q = s.p;
    while (q != s.e && unsigned(*q - '0') < 10) {
      // Stops growing once past 2^31, so mag stays below about 2.2e10 however many digits follow,
      // while the loop still consumes them.
      if (mag <= kBig) mag = mag * 10 + unsigned(*q - '0');
      ++q;
    }
    any |= q != s.p;
    // p moves before refill, which may replace the buffer; the outer loop then carries on with a
    // number cut by the end of a block.
    s.p = q;
    if (q != s.e || !refill(s)) break;
  }
  if (!any) {
    v = 0;
    return fail_read(s, Scanner::kNotNumber);
  }
  // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
  if (mag > (neg ? kBig : kBig - 1)) {
    v = neg ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return fail_read(s, Scanner::kRange);
  }
  v = neg ? int32_t(-int64_t(mag)) : int32_t(mag);
  return true;
}

bool scan_double(Scanner& s, double& v) {
  if (s.failed || !skip_space(s)) return false;
  // Take what the stream would take: sign, digits, one point, digits, and an
  // exponent after some mantissa digit. Only the significant digits are
  // kept, so a run of millions of digits costs no memory.
  int c = peek_char(s);
  auto next = [&] {
    ++s.p;
    c = peek_char(s);
  };
  bool neg = false;
  if (c == '+' || c == '-') {
    neg = c == '-';
    next();
  }
  std::string sig;           // significant digits, first nonzero onwards
  bool sticky = false;       // a nonzero digit beyond those kept
  // "12.5" keeps 125 with point 2; "0.05" keeps 5 with point -1.
  int64_t point = 0;         // decimal exponent of the first kept digit + 1
  bool mantissa = false, dec = false, sci = false, exp_digits = false, exp_neg = false;
  int64_t ex = 0;
  constexpr size_t kKeep = 800;
  constexpr int64_t kCap = int64_t{1} << 40;
  while (c >= 0) {
    if (c >= '0' && c <= '9') {
      if (sci) {
        exp_digits = true;
        if (ex < kCap) ex = ex * 10 + (c - '0');
      } else {
        mantissa = true;
        if (sig.empty() && c == '0') {
          if (dec && point > -kCap) --point;  // a zero before the first significant digit
        } else {
          if (sig.size() < kKeep) sig += char(c);
          else if (c != '0') sticky = true;
          if (!dec && point < kCap) ++point;
        }
      }
    } else if (c == '.' && !dec && !sci) {
      dec = true;
    } else if ((c == 'e' || c == 'E') && !sci && mantissa) {
      sci = true;
      next();
      if (c == '+' || c == '-') {
        exp_neg = c == '-';
      } else {
        // c is already the byte after the e, so it is examined without another step.
        continue;
      }
    } else {
      break;
    }
    next();
  }
  if (!mantissa || (sci && !exp_digits)) {
    v = 0;
    return fail_read(s, Scanner::kNotNumber);
  }
  double r = 0;
  if (!sig.empty()) {
    int64_t e10 = point - 1 + (exp_neg ? -ex : ex);  // the value lies in [10^e10, 10^(e10+1))
    // Certain overflow and underflow are settled without strtod; below 10^-400 r stays 0, which
    // counts as a successful read.
    if (e10 > 308) {
      r = std::numeric_limits<double>::infinity();
    } else if (e10 >= -400) {
      // One extra nonzero digit stands for the dropped tail, so a value just above a rounding tie
      // is not taken for the tie.
      if (sticky) sig += '1';
      // Digits become an integer with an adjusted exponent: "12.5" has e10 = 1 and gives "125e-1".
      // Having no point, the text does not depend on the locale's decimal sign.
      std::string t = sig + "e" + std::to_string(e10 - int64_t(sig.size()) + 1);
      r = std::strtod(t.c_str(), nullptr);
    }
  }
  if (neg) r = -r;
  if (r == std::numeric_limits<double>::infinity() || r == -std::numeric_limits<double>::infinity()) {
    v = r > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    return fail_read(s, Scanner::kRange);
  }
  v = r;
  return true;
}

}  // namespace tri
