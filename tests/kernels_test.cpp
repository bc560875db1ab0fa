// The baseline kernels against the ones chosen for this processor: every
// program run with TRI_KERNELS=baseline writes the same bytes, on standard
// output and standard error, as without it, on generated instances and on
// damaged texts, from a file and from a pipe.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "tests/run.h"

namespace {

struct Both {
  RunResult chosen, baseline;
};

Both run_both(const std::string& bin, const std::string& input, const std::string& args) {
  Both b;
  ::unsetenv("TRI_KERNELS");
  b.chosen = run_program(bin, input, args);
  ::setenv("TRI_KERNELS", "baseline", 1);
  b.baseline = run_program(bin, input, args);
  ::unsetenv("TRI_KERNELS");
  return b;
}

void expect_same(const std::string& bin, const std::string& input, const std::string& args,
                 const std::string& what) {
  Both b = run_both(bin, input, args);
  EXPECT_EQ(b.chosen.status, b.baseline.status) << bin << " " << args << " on " << what;
  EXPECT_EQ(b.chosen.out, b.baseline.out) << bin << " " << args << " on " << what;
  EXPECT_EQ(b.chosen.err, b.baseline.err) << bin << " " << args << " on " << what;
}

std::string make(const std::string& args) {
  RunResult r = run_program("make_instance", "", args);
  if (r.status != 0) throw std::runtime_error("make_instance " + args + ": " + r.err);
  return r.out;
}

// Numbers the kernel converts at once and the ones it leaves to the
// one-at-a-time reader: long runs of digits, signs, glued bytes, damage.
std::string damaged(std::mt19937& rng, int cells) {
  const char* const odd[] = {"+7", "-0", "007", "2147483647", "-2147483648", "2147483648", "123456789012",
                             "99999999999999999999", "--3", "+", "12abc", "0x1A", "1.5", "\t", "\r\n"};
  std::string t = std::to_string(cells) + " 0 0.5\n";
  for (int i = 0; i < 2 * cells; ++i) {
    if (rng() % 400 == 0) t += odd[rng() % (sizeof odd / sizeof *odd)];
    else t += std::to_string(int(rng() % 200001) - 100000);
    t += rng() % 3 ? (i % 2 ? "\n" : " ") : (rng() % 2 ? "  " : "\t");
  }
  return t;
}

TEST(Kernels, BaselineWritesTheSameBytes) {
  std::vector<std::pair<std::string, std::string>> inputs = {
      {"a raster blob", make("blob --cells 200000")},
      {"a shuffled far", make("far --cells 100000 --order random")},
      {"repeats", make("repeats --cells 100000 --order random")}};
  std::mt19937 rng(7);
  for (int k = 0; k < 3; ++k) inputs.push_back({"damaged text " + std::to_string(k), damaged(rng, 100000)});
  std::string file = scratch_dir() + "/kernels_in.txt";
  for (const auto& [what, text] : inputs) {
    write_file(file, text);
    for (const std::string& p : programs("lattice")) {
      expect_same(p, text, "", what + " from a pipe");
      expect_same(p, "", file, what + " from a file");
    }
    // On several threads the file is read in pieces, each counted first.
    expect_same("read_only", "", "--threads 4 " + file, what + " from a file");
    expect_same("read_only", text, "", what + " from a pipe");
    expect_same("check_answer", run_program("solve_class", text).out, file + " -", what);
  }
  std::string values = make("values --cells 300000");
  expect_same("count_range", values, "", "values");
}

}  // namespace
