// The answer text read back: whole answers, CRLF and plus signs, and each
// malformed line named.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <unistd.h>

#include <cstdio>
#include <random>

#include "lattice/answer.h"
#include "lattice/io.h"

using namespace tri;

namespace {

// The answer text of a list long enough to be formatted in blocks on
// several threads, with a last block cut short and the extreme values:
// the bytes of one thread, and they read back as the list.
TEST(AnswerText, SameBytesOnEveryThreadCount) {
  std::mt19937 rng(4);
  std::vector<Cell> cells(1000003);
  for (Cell& c : cells) c = {int32_t(rng()), int32_t(rng() % 2001) - 1000};
  cells[0] = {INT32_MIN, INT32_MAX}, cells.back() = {INT32_MAX, INT32_MIN};
  auto text = [&](unsigned threads) {
    std::FILE* f = std::tmpfile();
    Writer w;
    w.fd = fileno(f);
    put_answer(w, cells, threads);
    flush(w);
    EXPECT_EQ(w.err, 0);
    std::string out;
    ::lseek(w.fd, 0, SEEK_SET);
    EXPECT_EQ(read_all(w.fd, out), 0);
    std::fclose(f);
    return out;
  };
  std::string one = text(1);
  for (unsigned threads : {2u, 3u, 8u}) EXPECT_TRUE(text(threads) == one) << threads;
  Answer a;
  ASSERT_EQ(read_answer(one, a), "");
  EXPECT_EQ(a.count, int64_t(cells.size()));
  EXPECT_TRUE(a.cells == cells);
}

TEST(AnswerText, ReadsAsTheSolversWriteIt) {
  struct Row {
    std::string text;
    bool ok;  // parsed, with why empty
    std::string why;
    int64_t count = 0;
    std::vector<Cell> cells = {};
  } rows[] = {
      {"0\n", true, "", 0},
      {"2\n0 0\n-1 7\n", true, "", 2, {{0, 0}, {-1, 7}}},
      {"5\n1 1\n", true, "", 5, {{1, 1}}},  // a wrong count is the caller's to report
      {"-1\n", true, "", -1},
      {"1\n2147483647 -2147483648\n", true, "", 1, {{INT32_MAX, INT32_MIN}}},
      {"", false, "the answer is empty"},
      {"1\n0 0", false, "the last line has no line feed"},
      {"x\n", false, "line 1 is not a count"},
      {"+1\n", true, "", 1},
      {"+\n", false, "line 1 is not a count"},
      {"2\r\n0 0\r\n+1 -1\r\n", true, "", 2, {{0, 0}, {1, -1}}},
      {"1\n0 0\r\r\n", false, "line 2 is not a cell 'x y'"},
      {"1\n0 0\r", false, "the last line has no line feed"},
      {"1 2\n", false, "line 1 is not a count"},
      {"\n", false, "line 1 is not a count"},
      {"1\n0  0\n", false, "line 2 is not a cell 'x y'"},
      {"1\n0 0 \n", false, "line 2 is not a cell 'x y'"},
      {"1\n0\n", false, "line 2 is not a cell 'x y'"},
      {"2\n0 0\n1 -\n", false, "line 3 is not a cell 'x y'"},
      {"1\n0 2147483648\n", false, "line 2 is beyond the 32-bit range"},
      {"1\n0 123456789012\n", false, "line 2 is not a cell 'x y'"},  // twelve digits
  };
  for (const Row& r : rows) {
    Answer a;
    EXPECT_EQ(read_answer(r.text, a), r.why) << r.text;
    if (!r.ok) continue;
    EXPECT_EQ(a.count, r.count);
    EXPECT_EQ(a.cells, r.cells);
  }
}

}  // namespace
