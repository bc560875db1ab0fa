/*
 * Parses a command line against a table of declared options, and words the one-line messages with
 * which a run warns or ends. start has to come first: it stores the name that messages begin with
 * and hooks termination, so that running out of memory also ends in a message. It keeps option
 * values as raw text; given and number_option look them up later, and only then is a number
 * checked. fail stops the progress line before it prints, while warn only clears it because the
 * run goes on.
 */
#include "programs/cli.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <unistd.h>

#include "text/progress.h"

namespace tri {

namespace {

// Holds the caller's pointer, not a copy, so the string given to start must live as long as the
// run.
const char* g_name = "program";

// Writes text to standard output and exits 0, or 1 with a message when the
// write fails (a full disk, a closed pipe).
[[noreturn]] void print_and_exit(const std::string& text) {
  Writer w;
  put_text(w, text.data(), text.size());
  flush(w);
  if (w.err) fail(std::string("cannot write to standard output: ") + std::strerror(w.err));
  std::exit(0);
}

// An allocation that fails anywhere, on any thread, and is not caught on
// the way ends the run with one line and status 1. Nothing is unwound or
// flushed, so no part of a buffered answer reaches standard output.
std::terminate_handler g_default_terminate = nullptr;

// There may be no memory left here, so the line is built in a stack buffer and sent with write
// rather than through a std::string or a stream.
[[noreturn]] void out_of_memory() {
  static std::atomic_flag once;
  if (once.test_and_set())  // another thread is already reporting it
    for (;;) ::pause();
  progress_clear();
  char line[256];
  int len = std::snprintf(line, sizeof line, "%s: error: not enough memory\n", g_name);
  // snprintf returns the length the whole line would have had: a long name might give 300, and the
  // cap then sends the 255 characters that fit.
  if (len > 0) (void)!::write(2, line, std::min(size_t(len), sizeof line - 1));
  ::_exit(kExitBadInput);
}

// Rethrows the pending exception to learn its type. Anything but bad_alloc, or a terminate without
// an exception, falls through to the handler that was installed before.
void on_terminate() {
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      out_of_memory();
    } catch (...) {
    }
  }
  g_default_terminate();
}

const Option* find(const std::vector<Option>& options, const std::string& name) {
  for (const Option& o : options)
    if (name == o.name) return &o;
  return nullptr;
}

}  // namespace

const char* program_name() { return g_name; }

Args start(int argc, char** argv, const char* name, const std::string& help, const std::vector<Option>& options,
           size_t max_operands) {
  g_name = name;
  // Installed only once: a second set_terminate would return on_terminate itself as the previous
  // handler, and it would then call itself without end.
  if (!g_default_terminate) g_default_terminate = std::set_terminate(on_terminate);
  Args a;
  bool only_operands = false;
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    // After -- everything is an operand, even a second --, so a file called -x is given as "--
    // -x".
    if (only_operands || s == "-" || s.empty() || s[0] != '-') {
      if (a.operands.size() == max_operands) {
        if (max_operands == 0) usage("unexpected argument '" + s + "': the program reads standard input only");
        usage("unexpected argument '" + s + "': at most " + std::to_string(max_operands) + " file" +
              (max_operands == 1 ? "" : "s"));
      }
      a.operands.push_back(s);
      continue;
    }
    if (s == "--") {
      only_operands = true;
      continue;
    }
    if (s == "--help" || s == "-h" || s == "--version") {
      // Alone, or it is the rest of the line that is wrong.
      if (argc != 2) usage("unexpected argument '" + std::string(argv[i == 1 ? 2 : 1]) + "' with " + s);
      print_and_exit(s == "--version" ? std::string(name) + " " + TRI_VERSION + "\n" : help);
    }
    // Without a '=' find returns npos and key is the whole argument. "--max-steps=" still counts
    // as having a value, an empty one, which number_option refuses.
    std::string key = s.substr(0, s.find('=')), value;
    const Option* o = find(options, key);
    if (!o) usage("unknown option '" + key + "'");
    if (o->value_name) {
      if (key.size() < s.size()) {
        value = s.substr(key.size() + 1);
      } else {
        if (i + 1 == argc) usage(key + " needs a value " + o->value_name);
        // The next argument is taken whatever it looks like: "--threads --stats" makes --stats the
        // value.
        value = argv[++i];
      }
    } else if (key.size() < s.size()) {
      usage(key + " takes no value");
    }
    a.given.push_back({key, value});
  }
  return a;
}

void fail(const std::string& what, int status) {
  progress_stop();
  std::fprintf(stderr, "%s: error: %s\n", g_name, what.c_str());
  std::exit(status);
}

void usage(const std::string& what) {
  std::fprintf(stderr, "%s: error: %s (see --help)\n", g_name, what.c_str());
  std::exit(kExitUsage);
}

void warn(const std::string& what) {
  progress_clear();
  std::fprintf(stderr, "%s: warning: %s\n", g_name, what.c_str());
}

bool given(const Args& a, const std::string& option) {
  for (const auto& [k, v] : a.given)
    if (k == option) return true;
  return false;
}

// Checks each occurrence and keeps the last: "--threads 4 --threads 2" gives 2, but "--threads x
// --threads 2" is an error. The number must fill the whole text, so "4k", "+4" and " 4" are
// refused. fallback is not held to lo and hi, so a caller can pass a value outside them to mean
// "not given".
uint64_t number_option(const Args& a, const std::string& option, uint64_t fallback, uint64_t lo, uint64_t hi) {
  uint64_t r = fallback;
  for (const auto& [k, v] : a.given) {
    if (k != option) continue;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), r);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size() || r < lo || r > hi)
      usage(option + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
            v + "'");
  }
  return r;
}

void finish(Writer& w, const char* what) {
  flush(w);
  if (w.err) fail(std::string("cannot write the ") + what + ": " + std::strerror(w.err));
}

}  // namespace tri
