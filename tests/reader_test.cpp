// The reader against formatted stream extraction in the classic locale, on
// generated and damaged texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <sstream>

#include "lattice/io.h"

using namespace tri;

namespace {

const char* const kTokens[] = {
    "0", "1", "-1", "+7", "007", "-0", "3", "12", "2147483647", "-2147483648", "2147483648", "-2147483649",
    "99999999999999999999999", "-99999999999999999999999", "+", "-", "+-3", "--3", "0x1A", "1.5", ".5", "5.",
    "1e-3", "1E+3", "1e", "1e+", "e5", ".", "-.5e-3", "1e400", "-1e400", "1e-400", "inf", "nan", "abc",
    "12abc", "3,4", std::string("\0", 1).c_str(), "\xff\xfe", "1.5.5", "0000000000000000000000000012",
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
  ReadReport rep = read_text(s, got.n, got.cost, got.gamma, got.xy, 1000);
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
    const char* message;
  } rows[] = {
      {"", ReadReport::kWarning, "the input is empty; answering for no cells"},
      {"x 1 2", ReadReport::kWarning, "the input does not start with a cell count; answering for no cells"},
      {"0", ReadReport::kOk, ""},
      {"-1 0 0", ReadReport::kError, "the cell count -1 is negative"},
      {"99999999999 0 0", ReadReport::kError, "the cell count is beyond the 32-bit range"},
      {"2000 0 0", ReadReport::kError, "the cell count 2000 is more than this machine can hold (1000 cells)"},
      {"2 0", ReadReport::kWarning, "the input ended in the header; all 2 cells read as 0 0"},
      {"2 0 x 1 1", ReadReport::kWarning, "gamma is not a number; all 2 cells read as 0 0"},
      {"2 0 1e999 1 1", ReadReport::kWarning, "gamma is beyond the range of a double; all 2 cells read as 0 0"},
      {"3 0 0 1 0 0 1", ReadReport::kWarning, "the input ended after 2 of 3 cells; the rest read as 0 0"},
      {"3 0 0 1 0 0", ReadReport::kWarning, "the input ended after 1 of 3 cells and the x of the next; the rest read as 0"},
      {"2 0 0 1 q", ReadReport::kWarning, "y of cell 0 is not a number; the rest read as 0"},
      {"2 0 0 1 1 3000000000 1", ReadReport::kWarning,
       "x of cell 1 is beyond the 32-bit range and reads as 2147483647; the rest read as 0"},
  };
  for (const Row& r : rows) {
    Read got;
    Scanner s = scan_memory(r.text, std::strlen(r.text));
    ReadReport rep = read_text(s, got.n, got.cost, got.gamma, got.xy, 1000);
    EXPECT_EQ(rep.kind, r.kind) << r.text;
    EXPECT_EQ(rep.message, r.message) << r.text;
  }
}

}  // namespace
