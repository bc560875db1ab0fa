// The programs where memory runs short. Under an address-space cap, from
// one too small to start up to one just too small for the answer, every
// program reading a file or a pipe either answers as it does without the
// cap or writes one "not enough memory" line with status 1 and nothing on
// standard output; a signal or a part of an answer fails. And the peak
// resident memory of a 10^6-cell run of every family stays within the bytes
// a cell a program declares for its "more than this machine can hold"
// check. Cost: a few hundred runs of 10^5..10^6 cells.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "programs/list.h"
#include "tests/run.h"

namespace {

struct Child {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out, err;
  long peak_kb = 0;  // peak resident memory
};

// Runs a built program with args under a cap of that many bytes of address
// space (0: none); standard input is the file input, or with pipe set a
// pipe this process feeds from it.
Child run_capped(const std::string& bin, const std::vector<std::string>& args, const std::string& input, bool pipe,
                 size_t cap) {
  static int counter = 0;
  std::string base = scratch_dir() + "/cap" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  std::string path = bin_path(bin);
  std::vector<char*> argv{path.data()};
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2] = {-1, -1};
  if (pipe && ::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  ::signal(SIGPIPE, SIG_IGN);  // the child may stop reading when it gives up
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = pipe ? fds[0] : ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    int out = ::open((base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open((base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
    if (pipe) ::close(fds[1]);
    ::signal(SIGPIPE, SIG_DFL);
    if (cap) {
      struct rlimit r{cap, cap};
      ::setrlimit(RLIMIT_AS, &r);
    }
    ::execv(path.c_str(), argv.data());
    (void)!::write(2, "exec failed\n", 12);
    ::_exit(126);
  }
  if (pipe) {
    // The pipe is fed by a process of its own, a block at a time: the
    // child's peak counts the memory it was forked with, so the text must
    // never be held here.
    ::close(fds[0]);
    pid_t feeder = ::fork();
    if (feeder == 0) {
      int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
      static char block[1 << 16];
      for (ssize_t got; (got = ::read(in, block, sizeof block)) > 0;)
        for (ssize_t at = 0; at < got;) {
          ssize_t put = ::write(fds[1], block + at, size_t(got - at));
          if (put < 0 && errno == EINTR) continue;
          if (put <= 0) ::_exit(0);  // the child closed its end
          at += put;
        }
      ::_exit(0);
    }
    ::close(fds[1]);
    int frc = 0;
    while (feeder > 0 && ::waitpid(feeder, &frc, 0) < 0 && errno == EINTR) {
    }
  }
  int rc = 0;
  struct rusage u {};
  while (::wait4(pid, &rc, 0, &u) < 0 && errno == EINTR) {
  }
  Child c;
  c.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
  c.out = read_file(base + ".out");
  c.err = read_file(base + ".err");
  c.peak_kb = u.ru_maxrss;
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return c;
}

// The instances, made once per test process.
std::string instance(const std::string& family, int cells) {
  static std::map<std::string, std::string> made;
  std::string key = family + std::to_string(cells);
  if (auto it = made.find(key); it != made.end()) return it->second;
  std::string path = scratch_dir() + "/" + key + ".txt";
  RunResult r = run_program("make_instance", "", family + " --cells " + std::to_string(cells), path);
  if (r.status != 0) throw std::runtime_error("make_instance failed: " + r.err);
  return made[key] = path;
}

// One program's run: its arguments and the family of 5 * 10^5 cells it
// reads on standard input ("": nothing); "ANSWER" stands for an answer to
// the instance.
struct Case {
  std::string bin;
  std::vector<std::string> args;
  std::string family;
  bool pipe_too = true;  // also run with the input through a pipe
};

void PrintTo(const Case& k, std::ostream* os) { *os << k.bin; }

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const char* kind : {"lattice", "exact"})
    for (const std::string& p : programs(kind)) all.push_back({p, {"--threads", "4"}, "blob"});
  all.push_back({"read_only", {"--threads", "4"}, "blob"});
  all.push_back({"check_answer", {"-", "ANSWER"}, "blob"});
  all.push_back({"draw_answer", {"-", "ANSWER"}, "blob"});
  all.push_back({"count_range", {}, "values"});
  all.push_back({"make_instance", {"far", "--cells", "500000", "--order", "random"}, "", false});
  return all;
}

// The case with its files made.
Case made(Case k) {
  const int n = 500000;
  if (!k.family.empty()) k.family = instance(k.family, n);
  for (std::string& a : k.args)
    if (a == "ANSWER") {
      a = scratch_dir() + "/answer.txt";
      if (run_program("solve_class", read_file(k.family), "", a).status != 0) throw std::runtime_error("no answer");
    }
  return k;
}

const size_t kMB = size_t{1} << 20;

bool started(const Child& c) {
  // Below what the loader needs, the program never runs.
  return !(c.status == 127 && c.err.find("error while loading shared libraries") != std::string::npos) &&
         !(c.status == 126 && c.err == "exec failed\n");
}

// Checks one capped run against the run without a cap; true when it
// answered.
bool check_capped(const Case& k, bool pipe, size_t cap, const Child& free) {
  Child c = run_capped(k.bin, k.args, k.family, pipe, cap);
  std::string where = k.bin + (pipe ? " from a pipe" : " from a file") + " under " + std::to_string(cap / 1024) + " KB";
  EXPECT_LT(c.status, 128) << where << ": killed by signal " << c.status - 128 << "\n" << c.err;
  if (c.status == 0) {
    EXPECT_EQ(c.out, free.out) << where;
    EXPECT_EQ(c.err, free.err) << where;
    return c.out == free.out;
  }
  EXPECT_EQ(c.out, "") << where << ": a failed run wrote to standard output";
  if (!started(c)) return false;
  EXPECT_EQ(c.status, 1) << where << "\n" << c.err;
  std::string prefix = k.bin + ": error: not enough memory";
  EXPECT_EQ(c.err.compare(0, prefix.size(), prefix), 0) << where << "\n" << c.err;
  EXPECT_EQ(c.err.find('\n'), c.err.size() - 1) << where << ": not one line\n" << c.err;
  return false;
}

class UnderACap : public testing::TestWithParam<Case> {};

// Halves the gap between a cap too small and one large enough down to a
// megabyte, checking every run on the way; the last cap too small is just
// too small for the answer, and there the program must have started and
// refused.
TEST_P(UnderACap, AnswersOrSaysNotEnoughMemory) {
#ifdef TRI_SANITIZE
  GTEST_SKIP() << "the sanitizers reserve more address space than any cap";
#endif
  Case k = made(GetParam());
  for (bool pipe : {false, true}) {
    if (pipe && !k.pipe_too) continue;
    Child free = run_capped(k.bin, k.args, k.family, pipe, 0);
    ASSERT_EQ(free.status, 0) << k.bin << "\n" << free.err;
    size_t lo = 4 * kMB, hi = 4096 * kMB;
    ASSERT_TRUE(check_capped(k, pipe, hi, free)) << k.bin;
    while (hi - lo > kMB) {
      size_t mid = lo + (hi - lo) / 2;
      (check_capped(k, pipe, mid, free) ? hi : lo) = mid;
      if (HasFailure()) return;
    }
    Child c = run_capped(k.bin, k.args, k.family, pipe, lo);
    EXPECT_TRUE(started(c) || k.bin == "count_range")  // which holds only a few buffers
        << k.bin << (pipe ? " from a pipe" : " from a file") << ": an answer needs less than the start";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, UnderACap, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.bin; });

// Every family, as make_instance names them.
const char* const kFamilies[] = {"blob", "sparse", "rows", "tree", "ring", "repeats", "far"};

}  // namespace

namespace tri {
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }
}  // namespace tri

namespace {

class DeclaredBytes : public testing::TestWithParam<tri::Program> {};

// The peak of a 10^6-cell run, less the peak of a run on no cells and a
// fixed 8 MiB (the reading buffers and the rounding of large arrays to
// huge pages, which an empty run does not allocate), is at most the
// declared bytes a cell, from a pipe and from a file. One thread:
// the file's pages then count only for the window being read. An exact
// search that gives up has built all it holds by then: a small budget
// keeps the hard families short.
TEST_P(DeclaredBytes, HoldThePeakOfEveryFamily) {
#ifdef TRI_SANITIZE
  GTEST_SKIP() << "the sanitizers' shadow memory is not the program's";
#endif
  const tri::Program& p = GetParam();
  const int n = 1000000;
  std::string empty = scratch_dir() + "/empty.txt";
  write_file(empty, "0\n");
  std::vector<std::string> args{"--threads", "1"};
  if (p.exact) args.insert(args.end(), {"--max-steps", "10000000"});
  for (bool pipe : {false, true}) {
    Child base = run_capped(p.name, args, empty, pipe, 0);
    ASSERT_EQ(base.status, 0) << base.err;
    for (const char* family : kFamilies) {
      Child c = run_capped(p.name, args, instance(family, n), pipe, 0);
      ASSERT_TRUE(c.status == 0 || (p.exact && c.status == 1)) << p.name << " on " << family << "\n" << c.err;
      constexpr double kFixed = 8 << 20;
      double per_cell = (double(c.peak_kb - base.peak_kb) * 1024 - kFixed) / n;
      EXPECT_LE(per_cell, double(p.bytes_per_cell))
          << p.name << " on " << family << (pipe ? " from a pipe" : " from a file") << " declares "
          << p.bytes_per_cell << " bytes a cell";
    }
  }
}

std::vector<tri::Program> all_programs() {
  std::vector<tri::Program> all = tri::heuristic_programs();
  for (tri::Program& p : tri::exact_programs()) all.push_back(p);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Programs, DeclaredBytes, testing::ValuesIn(all_programs()),
                         [](const testing::TestParamInfo<tri::Program>& i) { return std::string(i.param.name); });

}  // namespace
