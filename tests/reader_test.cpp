// The reader against formatted stream extraction in the classic locale, on
// generated and damaged texts; the many-at-once reader against the plain
// one-at-a-time reader, on one thread and on several.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

#include "lattice/io.h"
#include "text/ints.h"
#include "text/source.h"
#include "text/split.h"

using namespace tri;

namespace {

const char* const kTokens[] = {
    "0", "1", "-1", "+7", "007", "-0", "3", "12", "2147483647", "-2147483648", "2147483648", "-2147483649",
    "99999999999999999999999", "-99999999999999999999999", "+", "-", "+-3", "--3", "0x1A", "1.5", ".5", "5.",
    "1e-3", "1E+3", "1e", "1e+", "e5", ".", "-.5e-3", "1e400", "-1e400", "1e-400", "inf", "nan", "abc",
    "12abc", "3,4", "" /* a NUL byte, see token */, "\xff\xfe", "1.5.5", "0000000000000000000000000012",
    "1.7976931348623157e308", "1.7976931348623159e308", "4.9e-324", "1e99999999999999999999", "0e99999"};
const char* const kSpaces[] = {" ", "  ", "\t", "\n", "\r\n", "\v", "\f", "", " \n\t "};

std::string token(std::mt19937& rng) {
  size_t k = rng() % (sizeof kTokens / sizeof *kTokens + 6);
  if (k < sizeof kTokens / sizeof *kTokens) {
    std::string t = kTokens[k];
    if (t.empty()) t = std::string(1, '\0');
    return t;
  }
  return std::to_string(int(rng() % 2000) - 1000);
}

std::string damaged_text(std::mt19937& rng, bool clean) {
  std::string t;
  int n = int(rng() % 6);
  if (rng() % 4) t += kSpaces[rng() % 9];
  t += std::to_string(n) + (clean ? " " : kSpaces[rng() % 8]);
  int tokens = 2 + 2 * n + int(rng() % 4) - 2;
  for (int i = 0; i < tokens; ++i) {
    if (clean || rng() % 3) t += std::to_string(int(rng() % 2000) - 1000);
    else t += token(rng);
    t += clean ? " " : kSpaces[rng() % (i % 5 == 0 ? 9 : 7)];
  }
  if (rng() % 3 == 0) t += std::string(size_t(rng() % 3000), '7');  // a long run of digits
  return t;
}

struct Read {
  int32_t n = 0, cost = 0;
  double gamma = 0;
  std::vector<Cell> xy;
};

// What read_text gives, in the shape of literal's.
ReadReport read_as_literal(Scanner& s, Read& r, size_t max_cells) {
  Instance in = read_text(s, max_cells);
  r.n = in.n, r.cost = in.cost, r.gamma = in.gamma, r.xy = std::move(in.cells);
  return in.report;
}

Read literal(const std::string& text) {
  Read r;
  std::istringstream in(text);
  in >> r.n >> r.cost >> r.gamma;
  if (r.n < 0 || r.n > 1000) return r;
  r.xy.assign(size_t(r.n), Cell{0, 0});
  for (auto& c : r.xy) in >> c.x >> c.y;
  return r;
}

void expect_same(const std::string& text, Scanner s) {
  Read want = literal(text), got;
  ReadReport rep = read_as_literal(s, got, 1000);
  ASSERT_EQ(got.n, want.n) << text;
  if (want.n < 0) {
    ASSERT_EQ(rep.kind, ReadReport::kError);
    return;
  }
  if (rep.kind == ReadReport::kError) {  // a count beyond the range or the cap
    ASSERT_GT(want.n, 1000) << text;
    return;
  }
  ASSERT_EQ(got.cost, want.cost) << text;
  ASSERT_EQ(std::memcmp(&got.gamma, &want.gamma, sizeof(double)), 0) << text << " " << got.gamma << " " << want.gamma;
  ASSERT_EQ(got.xy, want.xy) << text;
}

TEST(Reader, MatchesStreamExtraction) {
  std::mt19937 rng(2024);
  for (int i = 0; i < 20000; ++i) {
    std::string text = damaged_text(rng, i % 10 == 0);
    expect_same(text, scan_memory(text.data(), text.size()));
  }
}

// Tokens that straddle the blocks of a descriptor read the same.
TEST(Reader, BlockBoundaries) {
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    std::string text = damaged_text(rng, i % 4 == 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    close(fds[1]);
    expect_same(text, scan_fd(fds[0], 1 + rng() % 5));
    close(fds[0]);
  }
}

// Every value of a token sequence, read as int or double, as the stream reads it.
TEST(Reader, ScalarsMatchStream) {
  std::mt19937 rng(99);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (int k = 0; k < 3; ++k) text += token(rng) + kSpaces[rng() % 9];
    std::istringstream in(text);
    Scanner s = scan_memory(text.data(), text.size());
    for (int k = 0; k < 4; ++k) {
      if (rng() % 2) {
        int32_t a = 5, b = 5;
        in >> a;
        scan_int(s, b);
        ASSERT_EQ(a, b) << text;
      } else {
        double a = 5, b = 5;
        in >> a;
        scan_double(s, b);
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text << " " << a << " " << b;
      }
      ASSERT_EQ(in.fail(), s.failed) << text;
    }
  }
}

TEST(Reader, Reports) {
  struct Row {
    const char* text;
    ReadReport::Kind kind;
    std::vector<std::string> warnings;  // or the error
  } rows[] = {
      {"", ReadReport::kWarning, {"the input is empty; answering for no cells"}},
      {"x 1 2", ReadReport::kWarning, {"line 1: the input does not start with a cell count; answering for no cells"}},
      {"\n\n x 1 2", ReadReport::kWarning, {"line 3: the input does not start with a cell count; answering for no cells"}},
      {"0", ReadReport::kOk, {}},
      {"0 0 x", ReadReport::kOk, {}},  // with no cells, what follows the count cannot matter
      {"-1 0 0", ReadReport::kError, {"the cell count -1 is negative"}},
      {"99999999999 0 0", ReadReport::kError, {"the cell count is beyond the 32-bit range"}},
      {"2000 0 0", ReadReport::kError, {"the cell count 2000 is more than this machine can hold (1000 cells)"}},
      {"2 0", ReadReport::kWarning, {"the input ended in the header; all 2 cells read as 0 0"}},
      {"2 0 x 1 1", ReadReport::kWarning, {"line 1: gamma is not a number; all 2 cells read as 0 0"}},
      {"2 0 1e999 1 1", ReadReport::kWarning, {"line 1: gamma is beyond the range of a double; all 2 cells read as 0 0"}},
      {"3 0 0 1 0 0 1", ReadReport::kWarning, {"the input ended after 2 of 3 cells; the rest read as 0 0"}},
      {"3 0 0 1 0 0", ReadReport::kWarning,
       {"the input ended after 1 of 3 cells and the x of the next; the rest read as 0"}},
      {"2 0 0\n1 q", ReadReport::kWarning, {"line 2: y of cell 1 is not a number; the rest read as 0"}},
      {"2 0 0\n1 1\n3000000000 1", ReadReport::kWarning,
       {"line 3: x of cell 2 is beyond the 32-bit range and reads as 2147483647; the rest read as 0"}},
      // A number run into another byte: the first such, then the failed read.
      {"0x3 0 0.5", ReadReport::kWarning, {"line 1: the cell count is followed directly by 'x'"}},
      {"1 0 0.5e\n1 1", ReadReport::kWarning, {"line 1: gamma is not a number; all 1 cells read as 0 0"}},
      {"1 0 0.5x 1 1", ReadReport::kWarning,
       {"line 1: gamma is followed directly by 'x'", "line 1: x of cell 1 is not a number; the rest read as 0"}},
      {"2 0 0\n1-1\n2\x01 3", ReadReport::kWarning,  // the second run-in is not reported
       {"line 2: x of cell 1 is followed directly by '-'", "line 3: y of cell 2 is not a number; the rest read as 0"}},
      {"2 0 0\n1 1\n2 3\xff", ReadReport::kWarning, {"line 3: y of cell 2 is followed directly by byte 0xff"}},
      {"2 0 0\n1 1\n2 3\n4x", ReadReport::kOk, {}},  // never read
  };
  for (const Row& r : rows) {
    Read got;
    Scanner s = scan_memory(r.text, std::strlen(r.text));
    ReadReport rep = read_as_literal(s, got, 1000);
    EXPECT_EQ(rep.kind, r.kind) << r.text;
    if (rep.kind == ReadReport::kError) {
      EXPECT_EQ(std::vector<std::string>{rep.message}, r.warnings) << r.text;
    } else {
      EXPECT_EQ(rep.warnings, r.warnings) << r.text;
      EXPECT_EQ(rep.message, r.warnings.empty() ? "" : r.warnings[0]) << r.text;
    }
  }
}

// Long texts, so that the 64-byte kernel does most of the reading: numbers
// of every length with and without signs and leading zeros, runs of white
// space of every kind and length, and now and then a damaged token.
std::string long_text(std::mt19937& rng, size_t tokens, bool damage) {
  std::string t;
  size_t bad = damage ? rng() % tokens : tokens;
  for (size_t i = 0; i < tokens; ++i) {
    if (i == bad) {
      t += token(rng);
    } else {
      int sign = int(rng() % 6);
      if (sign == 0) t += '-';
      if (sign == 1) t += '+';
      size_t digits = 1 + (rng() % 4 ? rng() % 5 : rng() % 12);
      for (size_t d = 0; d < digits; ++d) t += char('0' + (d == 0 && rng() % 3 ? 1 + rng() % 9 : rng() % 10));
    }
    switch (rng() % 12) {
      case 0: t += std::string(1 + rng() % 90, ' '); break;
      case 1: t += "\r\n"; break;
      case 2: t += kSpaces[rng() % 9]; break;
      case 3: t += '\n'; break;
      default: t += ' ';
    }
  }
  return t;
}

// The plain reader: one scan_int after another, and a look at the next byte.
size_t one_at_a_time(Scanner& s, std::vector<int32_t>& out, size_t want, Glue& glue) {
  for (size_t k = 0; k < want; ++k) {
    bool was = s.failed;
    int32_t v = 0;
    bool got = scan_int(s, v);
    if (!was && (got || s.why != Scanner::kEnd)) out[k] = v;
    if (!got) return k;
    int c = peek_char(s);
    if (glue.index == Glue::kNone && c >= 0 && !is_space(c)) glue = {k, line_at(s), char(c)};
  }
  return want;
}

void expect_same_ints(const std::string& text, Scanner a, Scanner b, size_t want, unsigned threads,
                      size_t min_piece) {
  std::vector<int32_t> va(want, 0), vb(want, 0);
  Glue ga, gb;
  size_t na = one_at_a_time(a, va, want, ga);
  size_t nb = threads ? scan_ints_split(b, vb.data(), want, gb, threads, 0, min_piece)
                      : scan_ints(b, vb.data(), want, gb);
  ASSERT_EQ(na, nb) << text;
  ASSERT_EQ(va, vb) << text;
  ASSERT_EQ(a.failed, b.failed) << text;
  if (a.failed) {
    ASSERT_EQ(a.why, b.why) << text;
    ASSERT_EQ(line_at(a), line_at(b)) << text;
  }
  ASSERT_EQ(ga.index, gb.index) << text;
  ASSERT_EQ(ga.line, gb.line) << text;
  ASSERT_EQ(ga.byte, gb.byte) << text;
}

// From memory, and through a pipe in blocks of odd sizes, which put block
// ends inside the kernel's stretches.
void expect_same_from_memory_and_blocks(const std::string& text, size_t want, std::mt19937& rng) {
  expect_same_ints(text, scan_memory(text.data(), text.size()), scan_memory(text.data(), text.size()), want, 0, 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
  close(fds[1]);
  expect_same_ints(text, scan_memory(text.data(), text.size()), scan_fd(fds[0], 61 + rng() % 300), want, 0, 0);
  close(fds[0]);
}

TEST(Ints, MatchTheOneAtATimeReader) {
  std::mt19937 rng(31);
  for (int i = 0; i < 3000; ++i) {
    std::string text = long_text(rng, 50 + rng() % 400, i % 2);
    size_t want = rng() % 4 ? 600 : rng() % 300;  // mostly more than there are
    expect_same_from_memory_and_blocks(text, want, rng);
  }
}

// Long numbers beside short ones: at and just past the 32-bit ends, of
// eight, nine and sixteen digits, and longer through leading zeros, so
// that the kernel's two halves a number meet every length; from memory,
// through blocks of odd sizes (numbers cut at a block's end) and in pieces.
TEST(Ints, LongNumbersMatchTheOneAtATimeReader) {
  const char* tokens[] = {"2147483647", "-2147483648", "+2147483647", "2147483648", "-2147483649", "-2147483647",
                          "4294967296", "12345678", "-99999999", "123456789", "1000000000", "-1000000001",
                          "9999999999999999", "0000000000000001", "00000000000000017", "-0000000002147483648",
                          "0000000002147483647", "00000000000000000000002147483648", "-0", "7", "-31", "4096"};
  std::mt19937 rng(41);
  for (int i = 0; i < 500; ++i) {
    std::string text;
    size_t count = 20 + rng() % 200;
    for (size_t k = 0; k < count; ++k) {
      // Mostly in range, so that a failure comes late in the text.
      size_t t = rng() % (sizeof tokens / sizeof *tokens);
      if (i % 2 == 0 && (t == 3 || t == 4 || t == 6 || t == 12 || t == 17)) t = 0;
      text += tokens[t];
      text += rng() % 5 ? " " : "\n";
    }
    size_t want = rng() % 4 ? 2 * count : rng() % count;
    expect_same_from_memory_and_blocks(text, want, rng);
    expect_same_ints(text, scan_memory(text.data(), text.size()), scan_memory(text.data(), text.size()), want,
                     2 + unsigned(rng() % 6), 1 + rng() % 200);
  }
}

// Pieces of a few dozen bytes stand for the megabytes of a real file.
TEST(Ints, SplitMatchesOneThread) {
  std::mt19937 rng(5);
  for (int i = 0; i < 1000; ++i) {
    std::string text = long_text(rng, 20 + rng() % 600, i % 3 == 0);
    if (i % 7 == 0) text[rng() % text.size()] = "x.\n-"[rng() % 4];
    size_t want = rng() % 3 ? 800 : rng() % 500;
    unsigned threads = 2 + unsigned(rng() % 7);
    expect_same_ints(text, scan_memory(text.data(), text.size()), scan_memory(text.data(), text.size()), want,
                     threads, 1 + rng() % 200);
  }
}

TEST(Ints, ClassesMatchThePlainOnes) {
  std::mt19937 rng(17);
  const char alphabet[] = "0123456789+-. \t\n\v\f\r\x1f!x\x80\xff";
  for (int i = 0; i < 20000; ++i) {
    char b[64];
    for (char& c : b) c = alphabet[rng() % (sizeof alphabet - 1)];
    ByteClasses w = classes(b), p = classes_plain(b);
    ASSERT_EQ(w.digit, p.digit);
    ASSERT_EQ(w.sign, p.sign);
    ASSERT_EQ(w.minus, p.minus);
    ASSERT_EQ(w.space, p.space);
  }
}

TEST(Ints, CountWordsMatchesALoop) {
  std::mt19937 rng(23);
  for (int i = 0; i < 5000; ++i) {
    std::string text = long_text(rng, 1 + rng() % 40, true);
    size_t from = rng() % (text.size() + 1);
    bool after_space = rng() % 2;
    size_t want = 0;
    bool in = !after_space;
    for (size_t k = from; k < text.size(); ++k) {
      bool sp = is_space(static_cast<unsigned char>(text[k]));
      want += !sp && !in;
      in = !sp;
    }
    ASSERT_EQ(count_words(text.data() + from, text.data() + text.size(), after_space), want) << text;
  }
}

// The same text from memory and through blocks of any size: the same
// values and the same warnings, lines included.
TEST(Reader, LongTextsFromMemoryAndBlocks) {
  std::mt19937 rng(77);
  for (int i = 0; i < 1500; ++i) {
    size_t cells = 10 + rng() % 200;
    std::string text = std::to_string(cells) + " 0 0.5\n" + long_text(rng, 2 * cells, i % 2);
    expect_same(text, scan_memory(text.data(), text.size()));
    Read a, b;
    Scanner m = scan_memory(text.data(), text.size());
    ReadReport ra = read_as_literal(m, a, 1000);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    close(fds[1]);
    Scanner f = scan_fd(fds[0], 61 + rng() % 500);
    ReadReport rb = read_as_literal(f, b, 1000);
    close(fds[0]);
    ASSERT_EQ(a.xy, b.xy) << text;
    ASSERT_EQ(ra.warnings, rb.warnings) << text;
  }
}

// A file is opened, mapped, split over threads and read into the value
// read_text gives for the same bytes in memory; a file that cannot be
// opened or read says so and nothing else.
TEST(Reader, LoadedFilesMatchMemory) {
  std::mt19937 rng(31);
  std::string path = testing::TempDir() + "/load.txt";
  for (int i = 0; i < 40; ++i) {
    size_t cells = 1 + rng() % 3000;
    std::string text = std::to_string(cells) + " 0 0.5\n" + long_text(rng, 2 * cells, i % 3 == 0);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    Scanner m = scan_memory(text.data(), text.size());
    Instance want = read_text(m, 10000);
    Progress read;
    Instance got = load_instance(path, {10000, 1 + unsigned(i % 4), &read, {}});
    EXPECT_EQ(got.open_errno, 0);
    EXPECT_EQ(got.read_errno, 0);
    EXPECT_EQ(got.n, want.n);
    EXPECT_EQ(got.cells, want.cells) << text;
    EXPECT_EQ(got.report.warnings, want.report.warnings) << text;
    EXPECT_EQ(read.total.load(), text.size());
  }
  std::remove(path.c_str());
  Instance missing = load_instance(testing::TempDir() + "/none/such.txt", {10, 1, nullptr, {}});
  EXPECT_EQ(missing.open_errno, ENOENT);
  EXPECT_TRUE(missing.cells.empty());
  Instance directory = load_instance(testing::TempDir(), {10, 1, nullptr, {}});
  EXPECT_EQ(directory.open_errno, 0);
  EXPECT_EQ(directory.read_errno, EISDIR);
}

}  // namespace

// A mapped file cut short by another process while it is read ends the
// program with one line and status 1, not with the signal.
TEST(SourceDeathTest, FileThatShrinksWhileRead) {
  std::string path = testing::TempDir() + "/shrinks.txt";
  {
    std::string text = "2000000 0 0.5\n";
    while (text.size() < (size_t{12} << 20)) text += "123 -456\n";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  EXPECT_EXIT(
      {
        Source src;
        if (open_source(src, path, {"prog: error: the file shrank\n", 7}) != 0 || !src.map) std::exit(3);
        if (truncate(path.c_str(), 4096) != 0) std::exit(4);
        read_text(src.scan, size_t{1} << 30);
        std::exit(5);
      },
      testing::ExitedWithCode(7), "prog: error: the file shrank");
  std::remove(path.c_str());
}
