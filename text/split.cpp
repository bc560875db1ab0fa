#include "text/split.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "text/cpu.h"
#include "text/threads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tri {

namespace {

constexpr size_t kStep = size_t{4} << 20;  // bytes shown to a piece's scanner at a time

// A scanner over [a, b) that counts lines from s's first byte and gives back
// pages as s does.
Scanner piece(const Scanner& s, const char* a, const char* b) {
  Scanner t = scan_memory(a, size_t(b - a));
  t.begin = s.begin;
  t.lines = s.lines;
  t.release = s.release;
  t.window = kStep;
  t.e = std::min(b, a + kStep);
  return t;
}

// f(j) for every piece j, each on a thread of its own where the system
// starts one, the rest on this thread.
template <class F>
void on_threads(size_t count, F f) {
  std::vector<std::thread> pool;
  size_t j = 1;
  while (j < count && spawn(pool, f, j)) ++j;
  f(size_t{0});
  for (; j < count; ++j) f(j);
  for (std::thread& t : pool) t.join();
}

// count_words, built for the baseline and for the fast kernels.
__attribute__((always_inline)) inline size_t count_words_body(const char* a, const char* b, bool after_space) {
  size_t words = 0;
  bool in = !after_space;
#if defined(__SSE2__)
  const __m128i tab = _mm_set1_epi8('\t'), four = _mm_set1_epi8(4), blank = _mm_set1_epi8(' ');
  uint32_t before = after_space;
  for (; b - a >= 16; a += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    __m128i u = _mm_sub_epi8(x, tab);
    uint32_t sp = uint32_t(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(u, four), u),
                                                          _mm_cmpeq_epi8(x, blank))));
    uint32_t word = ~sp & 0xffff;
    words += size_t(__builtin_popcount(word & ((sp << 1) | before)));
    before = sp >> 15;
  }
  in = !before;
#endif
  for (; a < b; ++a) {
    bool sp = is_space(static_cast<unsigned char>(*a));
    words += !sp && !in;
    in = !sp;
  }
  return words;
}

}  // namespace

TRI_KERNEL(size_t, count_words, (const char* a, const char* b, bool after_space), (a, b, after_space))

size_t scan_ints_split(Scanner& s, void* out, size_t want, Glue& glue, unsigned threads, size_t first,
                       size_t min_piece) {
  const char* a = s.p;
  const char* b = s.end;
  size_t pieces = std::min<size_t>(threads, size_t(b - a) / std::max<size_t>(min_piece, 1));
  if (s.fd >= 0 || s.failed || pieces < 2 || want == 0) return scan_ints(s, out, want, glue, first);

  // Cut just after a line end at or past each even share.
  std::vector<const char*> cut(pieces + 1, b);
  cut[0] = a;
  for (size_t j = 1; j < pieces; ++j) {
    const char* q = std::max(cut[j - 1], a + size_t(b - a) / pieces * j);
    const void* nl = std::memchr(q, '\n', size_t(b - q));
    cut[j] = nl ? static_cast<const char*>(nl) + 1 : b;
  }
  std::vector<size_t> at(pieces + 1, 0);  // index of each piece's first number
  on_threads(pieces, [&](size_t j) {
    Scanner t = piece(s, cut[j], cut[j + 1]);
    size_t w = 0;
    for (const char* q = cut[j]; q < cut[j + 1]; q = t.p) {
      t.p = std::min(cut[j + 1], q + kStep);
      w += count_words(q, t.p, q == cut[j] || is_space(static_cast<unsigned char>(q[-1])));
      give_back(t);
    }
    at[j + 1] = w;
  });
  for (size_t j = 0; j < pieces; ++j) at[j + 1] += at[j];

  std::vector<char> clean(pieces, 0);
  std::vector<Scanner> ends(pieces);
  char* o = static_cast<char*>(out);
  on_threads(pieces, [&](size_t j) {
    if (at[j] >= want) return;
    size_t cap = (j + 1 == pieces ? want : std::min(want, at[j + 1])) - at[j];
    Scanner t = piece(s, cut[j], cut[j + 1]);
    Glue g;
    size_t got = scan_ints(t, o + 4 * at[j], cap, g, first + at[j]);
    clean[j] = got == cap && g.index == Glue::kNone;
    ends[j] = std::move(t);
  });
  size_t j = 0;
  while (j < pieces && at[j] < want && clean[j]) ++j;
  if (j == pieces || at[j] >= want) {
    // Every piece read as it should; the last one read ends where one
    // scan_ints call would.
    size_t last = j - 1;
    s.p = ends[last].p;
    s.e = ends[last].e;
    s.kept = ends[last].kept;
    s.failed = ends[last].failed;
    s.why = ends[last].why;
    return want;
  }
  // Read again from the first damaged piece, on one thread.
  Scanner t = piece(s, cut[j], b);
  size_t got = scan_ints(t, o + 4 * at[j], want - at[j], glue, first + at[j]);
  size_t from = at[j] + got + (got < want - at[j] && t.why != Scanner::kEnd);
  if (from < want) std::memset(o + 4 * from, 0, 4 * (want - from));
  s.p = t.p;
  s.e = t.e;
  s.kept = t.kept;
  s.failed = t.failed;
  s.why = t.why;
  return at[j] + got;
}

}  // namespace tri
