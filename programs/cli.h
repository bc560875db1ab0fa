// The command line and the messages every program of the suite shares:
// --help, --version, the options a program declares, its operands, and the
// one-line messages on standard error.
//
// Exit statuses: 0 an answer was written (warnings may have been printed),
// 1 the input cannot be answered or the output could not be written,
// 2 the command line was wrong.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "text/write.h"

namespace tri {

inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;

// An option beyond --help and --version; with a value_name it takes a
// value ("--max-steps N" or "--max-steps=N"), without one it is a switch.
struct Option {
  const char* name;
  const char* value_name;
};

struct Args {
  std::vector<std::string> operands;
  std::vector<std::pair<std::string, std::string>> given;  // option, value ("" for a switch)
};

// Handles --help and --version (printing text and exiting) and checks the
// rest against the declared options and the number of operands allowed.
Args start(int argc, char** argv, const char* name, const std::string& help, const std::vector<Option>& options = {},
           size_t max_operands = 0);

const char* program_name();
[[noreturn]] void fail(const std::string& what, int status = kExitBadInput);  // "name: error: what"
[[noreturn]] void usage(const std::string& what);  // "name: error: what (see --help)", exit 2
void warn(const std::string& what);                // "name: warning: what"

bool given(const Args& a, const std::string& option);
// The value of a numeric option, or fallback when it was not given; a value
// that is not a whole number from lo to hi is a usage error.
uint64_t number_option(const Args& a, const std::string& option, uint64_t fallback, uint64_t lo, uint64_t hi);

// Flushes; on a failed write reports "cannot write the WHAT: reason" and
// exits with status 1.
void finish(Writer& w, const char* what = "answer");

}  // namespace tri
