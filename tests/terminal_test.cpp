// The progress line: shown on a terminal once a run has lasted two seconds,
// erased before the program ends, and never written when standard error is
// not a terminal. The run is held in its reading phase by feeding its input
// slowly, so nothing here depends on how fast the machine is. And the notice
// of a lattice program whose standard input is the terminal itself.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/run.h"

namespace {

// What fd gives for ms milliseconds, or until it is closed, or (given
// until) until that text has come.
std::string drain(int fd, int ms, const std::string& until = "") {
  std::string out;
  char buf[4096];
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) return out;
    ssize_t got = read(fd, buf, sizeof buf);
    if (got <= 0) return out;
    out.append(buf, size_t(got));
    if (!until.empty() && out.find(until) != std::string::npos) return out;
  }
}

struct Slow {
  std::string err;   // what the program wrote on standard error
  std::string seen;  // of that, what came while it was still reading
  std::string out;
  int status = -1;
  int signal = 0;  // the signal that ended it, if one did
};

const std::string kFirst = "3 0 0.5\n0 0\n", kRest = "1 0\n0 1\n";

const char kNotice[] = "reading the instance from standard input (end with Ctrl-D)";

// How often what occurs in text.
size_t times(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Runs solve_class with standard error on a terminal (or a pipe), and its
// input cut in two, the second part once the progress line is up (into a pipe,
// three seconds after the first); or, given a signal, sends that signal
// instead of the second part.
Slow run_slowly(bool terminal, int sig = 0) {
  int in[2], err[2] = {-1, -1}, master = -1;
  EXPECT_EQ(pipe(in), 0);
  std::string out_path = scratch_dir() + "/slow.out";
  pid_t pid;
  if (terminal) {
    pid = forkpty(&master, nullptr, nullptr, nullptr);
  } else {
    EXPECT_EQ(pipe(err), 0);
    pid = fork();
  }
  if (pid == 0) {
    dup2(in[0], 0);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    if (!terminal) dup2(err[1], 2);
    close(in[1]);
    std::string bin = bin_path("solve_class");
    execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  int from = terminal ? master : err[0];
  if (!terminal) close(err[1]);
  Slow r;
  EXPECT_EQ(write(in[1], kFirst.data(), kFirst.size()), ssize_t(kFirst.size()));
  // On a terminal, until the line is up (on a loaded machine the program
  // may start late); into a pipe, long past the two seconds it would take.
  r.seen = terminal ? drain(from, 30000, "solve_class: reading") : drain(from, 3000);
  if (sig)
    kill(pid, sig);
  else
    EXPECT_EQ(write(in[1], kRest.data(), kRest.size()), ssize_t(kRest.size()));
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.err = r.seen + drain(from, 500);
  close(from);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.out = read_file(out_path);
  return r;
}

TEST(Progress, OnATerminalAndErased) {
  Slow r = run_slowly(true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1\n0 0\n");
  EXPECT_NE(r.seen.find("solve_class: reading"), std::string::npos) << r.seen;
  // The last thing written puts the cursor back and clears the line.
  ASSERT_GE(r.err.size(), 4u);
  EXPECT_EQ(r.err.substr(r.err.size() - 4), "\r\033[K") << r.err;
  // Standard input is a pipe here: no notice.
  EXPECT_EQ(times(r.err, kNotice), 0u) << r.err;
}

// What a program started on a terminal (all three streams on it) with args
// writes there, its input typed once it has started and ended with Ctrl-D.
Slow run_on_terminal(const std::string& program, const std::vector<std::string>& args, const std::string& typed) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    std::string bin = bin_path(program);
    std::vector<char*> argv = {bin.data()};
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  Slow r;
  r.seen = drain(master, 500);
  std::string keys = typed + "\x04";
  EXPECT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
  r.err = r.seen + drain(master, 3000);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(StandardInputNotice, OnceWhenTheTerminalIsTheInput) {
  for (const char* p : {"solve_best", "solve_subsets"}) {
    Slow r = run_on_terminal(p, {}, "3 0 0.5\n0 0\n1 0\n0 1\n");
    EXPECT_EQ(r.status, 0) << p;
    // Before anything is typed, and once.
    EXPECT_EQ(r.seen, std::string(p) + ": " + kNotice + "\r\n") << p;
    EXPECT_EQ(times(r.err, kNotice), 1u) << r.err;
    EXPECT_NE(r.err.find("1\r\n"), std::string::npos) << r.err;  // the answer's count
  }
  // Not with a file operand, not even "-" typed on purpose.
  std::string i = scratch_dir() + "/notice.txt";
  write_file(i, "3 0 0.5\n0 0\n1 0\n0 1\n");
  for (const std::string& operand : {i, std::string("-")}) {
    Slow r = run_on_terminal("solve_class", {operand}, operand == "-" ? "3 0 0.5\n0 0\n1 0\n0 1\n" : "");
    EXPECT_EQ(r.status, 0) << operand;
    EXPECT_EQ(times(r.err, kNotice), 0u) << r.err;
  }
}

// Interrupted, the program erases the line and still dies of the signal.
TEST(Progress, ErasedWhenInterrupted) {
  for (int sig : {SIGINT, SIGTERM}) {
    Slow r = run_slowly(true, sig);
    EXPECT_EQ(r.signal, sig);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.seen.find("solve_class: reading"), std::string::npos) << r.seen;
    ASSERT_GE(r.err.size(), 4u);
    EXPECT_EQ(r.err.substr(r.err.size() - 4), "\r\033[K") << sig << " " << r.err;
  }
}

TEST(Progress, NeverIntoAPipe) {
  Slow r = run_slowly(false);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1\n0 0\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
