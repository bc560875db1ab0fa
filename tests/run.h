// Runs a built program on given standard input and captures what it writes.
#pragma once

#include <string>
#include <vector>

struct RunResult {
  std::string out, err;
  int status = -1;
};

// bin is a program name under the build's bin directory. With out_to (a
// path such as /dev/full) standard output goes there and out stays empty.
RunResult run_program(const std::string& bin, const std::string& input, const std::string& args = "",
                      const std::string& out_to = "");
std::string bin_path(const std::string& bin);
// The programs the build made, of one kind (lattice, exact, count, tool) or
// of every kind.
std::vector<std::string> programs(const std::string& kind = "");
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
// A fresh scratch directory for one test process.
std::string scratch_dir();
