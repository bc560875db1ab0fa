/*
 * Runs built programs through the shell with their streams tied to numbered files in a per-process
 * scratch directory, then reads those files back as the result. The directory is made on first use
 * and removed at normal exit.
 */
#include "tests/run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::string bin_path(const std::string& bin) { return std::string(TRI_BIN) + "/" + bin; }

std::vector<std::string> programs(const std::string& kind) {
  std::ifstream f(std::string(TRI_BIN) + "/../programs.txt");
  std::vector<std::string> out;
  for (std::string name, k; f >> name >> k;)
    if (kind.empty() || k == kind) out.push_back(name);
  // A programs.txt that can't be opened also ends here, since the failed stream yields no pairs.
  if (out.empty()) throw std::runtime_error("no programs of kind '" + kind + "' in programs.txt");
  return out;
}

// An unopenable file reads as empty; run_program relies on this when out_to leaves no .out file.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

std::string scratch_dir() {
  // A plain array, so that it still holds the path when the exit handler runs.
  static char path[] = "/tmp/tri-test-XXXXXX";
  // Initialised once, so later calls return the same path, whose X's mkdtemp fills in place.
  static const bool made = [] {
    if (!mkdtemp(path)) throw std::runtime_error("mkdtemp failed");
    // Gone when the test process ends, whatever the tests left in it.
    std::atexit([] { std::filesystem::remove_all(path); });
    return true;
  }();
  (void)made;
  return path;
}

RunResult run_program(const std::string& bin, const std::string& input, const std::string& args,
                      const std::string& out_to) {
  static int counter = 0;
  std::string base = scratch_dir() + "/run" + std::to_string(++counter);
  write_file(base + ".in", input);
  std::string cmd = bin_path(bin) + " " + args + " < " + base + ".in > " + (out_to.empty() ? base + ".out" : out_to) +
                    " 2> " + base + ".err";
  int rc = std::system(cmd.c_str());
  RunResult r;
  // Death by signal 9 gives 128 + 9 = 137, whether the shell reports it as an exit code or is
  // itself replaced by the program and killed.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
  r.out = read_file(base + ".out");
  r.err = read_file(base + ".err");
  std::remove((base + ".in").c_str());
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return r;
}
