// The answer text read back: whole answers, CRLF and plus signs, and each
// malformed line named.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "lattice/answer.h"

using namespace tri;

namespace {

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
