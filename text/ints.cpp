#include "text/ints.h"

#include <cstring>

#include "text/cpu.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tri {

namespace {

// The value of eight digits, the first in the lowest byte; a byte below the
// digits is 0 (a leading zero).
inline uint32_t eight(uint64_t v) {
  v = ((v & 0x0f0f0f0f0f0f0f0full) * 2561) >> 8;
  v = ((v & 0x00ff00ff00ff00ffull) * 6553601) >> 16;
  return uint32_t(((v & 0x0000ffff0000ffffull) * 42949672960001ull) >> 32);
}

inline void put(char*& o, uint32_t v) {
  std::memcpy(o, &v, 4);
  o += 4;
}

inline uint64_t load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}


#if defined(__SSE2__)
inline uint64_t bits(__m128i v) { return uint64_t(uint32_t(_mm_movemask_epi8(v))); }

// The multipliers of the last step for four numbers, by their four signs:
// each number's high and low four digits times (10000, 1) or (-10000, -1).
struct SignTable {
  alignas(16) int16_t c[16][8];
  constexpr SignTable() : c{} {
    for (int i = 0; i < 16; ++i)
      for (int j = 0; j < 4; ++j) {
        int s = (i >> j) & 1 ? -1 : 1;
        c[i][2 * j] = int16_t(10000 * s);
        c[i][2 * j + 1] = int16_t(s);
      }
  }
};
constexpr SignTable kSign;

// Two numbers of eight digit bytes each (0 to 9, most significant first) to
// their four groups of four digits, as 32-bit lanes.
inline __m128i groups_of_four(__m128i ab) {
  const __m128i z = _mm_setzero_si128(), c10 = _mm_set1_epi32(0x0001000a), c100 = _mm_set1_epi32(0x00010064);
  __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(ab, z), c10);
  __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(ab, z), c10);
  return _mm_madd_epi16(_mm_packs_epi32(lo, hi), c100);
}

inline __m128i pair(uint64_t a, uint64_t b) {
  const __m128i low4 = _mm_set1_epi8(0x0f);
  return _mm_and_si128(_mm_unpacklo_epi64(_mm_cvtsi64_si128(int64_t(a)), _mm_cvtsi64_si128(int64_t(b))), low4);
}
#endif

// Four words of eight digit bytes each (as eight takes them) to their values.
__attribute__((always_inline)) inline void eights4(const uint64_t* w, uint32_t* out) {
#if defined(__SSE2__)
  __m128i q = _mm_packs_epi32(groups_of_four(pair(w[0], w[1])), groups_of_four(pair(w[2], w[3])));
  __m128i r = _mm_madd_epi16(q, _mm_load_si128(reinterpret_cast<const __m128i*>(kSign.c[0])));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), r);
#else
  for (int k = 0; k < 4; ++k) out[k] = eight(w[k]);
#endif
}

// Inline in the kernel, so that the masks stay in registers.
__attribute__((always_inline)) inline ByteClasses classify(const char* p) {
#if defined(__SSE2__)
  const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9), tab = _mm_set1_epi8('\t'),
                four = _mm_set1_epi8(4), blank = _mm_set1_epi8(' '), minus = _mm_set1_epi8('-'),
                plus = _mm_set1_epi8('+');
  uint64_t d[4], s[4], w[4], n[4];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    __m128i t = _mm_sub_epi8(x, zero);
    d[i] = bits(_mm_cmpeq_epi8(_mm_min_epu8(t, nine), t));
    __m128i u = _mm_sub_epi8(x, tab);
    w[i] = bits(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(u, four), u), _mm_cmpeq_epi8(x, blank)));
    __m128i m = _mm_cmpeq_epi8(x, minus);
    n[i] = bits(m);
    s[i] = bits(_mm_or_si128(m, _mm_cmpeq_epi8(x, plus)));
  }
  return {d[0] | d[1] << 16 | d[2] << 32 | d[3] << 48, s[0] | s[1] << 16 | s[2] << 32 | s[3] << 48,
          n[0] | n[1] << 16 | n[2] << 32 | n[3] << 48, w[0] | w[1] << 16 | w[2] << 32 | w[3] << 48};
#else
  return classes_plain(p);
#endif
}

}  // namespace

std::string byte_text(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  if (b > ' ' && b < 0x7f) return std::string("'") + c + "'";
  const char* hex = "0123456789abcdef";
  return std::string("byte 0x") + hex[b >> 4] + hex[b & 15];
}

ByteClasses classes_plain(const char* p) {
  ByteClasses c{0, 0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    unsigned char b = static_cast<unsigned char>(p[i]);
    uint64_t bit = uint64_t{1} << i;
    if (b >= '0' && b <= '9') c.digit |= bit;
    if (b == '+' || b == '-') c.sign |= bit;
    if (b == '-') c.minus |= bit;
    if (is_space(b)) c.space |= bit;
  }
  return c;
}

ByteClasses classes(const char* p) { return classify(p); }

namespace {

// The kernel of clean_run, built for the baseline and again for the
// instructions of the fast kernels.
__attribute__((always_inline)) inline size_t clean_run_body(const char*& pp, const char* e, char* out, size_t want) {
  const char* p = pp;
  char* o = out;
  char* const oe = out + 4 * want;
  while (e - p >= 80 && o < oe) {
    ByteClasses m = classify(p);
    uint64_t D = m.digit;
    // Anything but digits, signs and white space, a sign not followed by a
    // digit and a sign straight after a digit are for scan_int to judge.
    uint64_t bad = ~(D | m.sign | m.space) | (m.sign & ~(D >> 1)) | (m.sign & (D << 1));
    unsigned limit = bad ? unsigned(__builtin_ctzll(bad)) : 64;
    // A number is taken when the byte after it is seen and comes before limit.
    uint64_t ok = limit >= 2 ? ~uint64_t{0} >> (65 - limit) : 0;
    uint64_t E = D & ~(D >> 1) & ok;  // last digit of each number taken
    if (!E) {
      uint64_t ns = ~m.space;
      unsigned f = ns ? unsigned(__builtin_ctzll(ns)) : 64;
      if (f == 0) break;
      p += f;
      continue;
    }
    size_t rem = size_t(oe - o) / 4;
    while (size_t(__builtin_popcountll(E)) > rem) E &= ~(uint64_t{1} << (63 - __builtin_clzll(E)));
    uint64_t S = D & ~(D << 1), NM = m.minus << 1;  // first digit of each; a minus just before it
    uint64_t D2 = D & (D << 1), D4 = D2 & (D2 << 2), D8 = D4 & (D4 << 4);
    // Known before the numbers are converted, so that the next stretch's
    // classes need not wait for them.
    const char* next = p + 64 - __builtin_clzll(E);
    unsigned last = 0;
    if (!(D8 & (D8 << 1))) {
      // No number of nine digits or more here.
#if defined(__SSE2__)
      for (size_t cnt = size_t(__builtin_popcountll(E)); cnt >= 4; cnt -= 4) {
        uint64_t w[4];
        unsigned neg = 0;
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
          unsigned s = unsigned(__builtin_ctzll(S));
          S &= S - 1;
          last = unsigned(__builtin_ctzll(E));
          E &= E - 1;
          neg |= unsigned((NM >> s) & 1) << j;
          w[j] = load8(p + s) << (8 * (s + 7 - last));
        }
        __m128i q = _mm_packs_epi32(groups_of_four(pair(w[0], w[1])), groups_of_four(pair(w[2], w[3])));
        __m128i r = _mm_madd_epi16(q, _mm_load_si128(reinterpret_cast<const __m128i*>(kSign.c[neg])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), r);
        o += 16;
      }
#endif
      while (E) {
        unsigned s = unsigned(__builtin_ctzll(S));
        S &= S - 1;
        last = unsigned(__builtin_ctzll(E));
        E &= E - 1;
        uint32_t neg = uint32_t(NM >> s) & 1;
        uint32_t mag = eight(load8(p + s) << (8 * (s + 7 - last)));
        put(o, (mag ^ -neg) + neg);
      }
      p = next;
      continue;
    }
    // Some number of nine digits or more: every number as two halves of
    // eight digits, high and low (the high one 0 for eight digits or fewer),
    // the halves of two numbers converted at once, and the value checked
    // against the 32-bit range in order.
    size_t cnt = size_t(__builtin_popcountll(E));
    uint64_t half[66];
    unsigned start[64], sign[64], len[64];
    for (size_t j = 0; j < cnt; ++j) {
      unsigned s = unsigned(__builtin_ctzll(S));
      S &= S - 1;
      last = unsigned(__builtin_ctzll(E));
      E &= E - 1;
      unsigned nd = last + 1 - s, lo = nd > 8 ? last - 7 : s, hd = nd > 8 ? nd - 8 : 0;
      start[j] = s, sign[j] = unsigned(NM >> s) & 1, len[j] = nd;
      half[2 * j] = hd && hd <= 8 ? load8(p + s) << (8 * (8 - hd)) : 0;
      half[2 * j + 1] = load8(p + lo) << (8 * (lo + 7 - last));
    }
    half[2 * cnt] = half[2 * cnt + 1] = 0;
    uint32_t part[66];
    for (size_t j = 0; j < cnt; j += 2) eights4(&half[2 * j], &part[2 * j]);
    for (size_t j = 0; j < cnt; ++j) {
      uint32_t neg = sign[j];
      uint64_t big = uint64_t(part[2 * j]) * 100000000u + part[2 * j + 1];
      // Beyond sixteen digits or beyond the 32-bit range scan_int reads the
      // number from its sign.
      if (big > 2147483647u + neg || len[j] > 16) {
        unsigned st = start[j];
        pp = p + st - (st > 0 ? (m.sign >> (st - 1)) & 1 : 0);
        return size_t(o - out) / 4;
      }
      put(o, (uint32_t(big) ^ -neg) + neg);
    }
    p = next;
  }
  pp = p;
  return size_t(o - out) / 4;
}

}  // namespace

TRI_KERNEL(size_t, clean_run, (const char*& pp, const char* e, char* out, size_t want), (pp, e, out, want))

size_t scan_ints(Scanner& s, void* out, size_t want, Glue& glue, size_t first) {
  char* o = static_cast<char*>(out);
  size_t k = 0;
  while (k < want) {
    if (!s.failed) k += clean_run(s.p, s.e, o + 4 * k, want - k);
    if (k == want || s.failed) break;
    int32_t v = 0;
    bool got = scan_int(s, v);
    if (got || s.why != Scanner::kEnd) std::memcpy(o + 4 * k, &v, 4);
    if (!got) break;
    if (glue.index == Glue::kNone) {
      int c = peek_char(s);
      if (c >= 0 && !is_space(c)) glue = {first + k, line_at(s), char(c)};
    }
    ++k;
  }
  return k;
}

}  // namespace tri
