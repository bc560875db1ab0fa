// The exact search's progress line: the share of groups done, and how far
// into its budget the group furthest in has gone, in hundredths. A report
// is a relaxed store or two; the branch loop reports each node's steps.
// Nothing here changes a result.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tri::exact {

struct Shown {
  std::unique_ptr<std::atomic<uint64_t>[]> steps;  // of each thread's current group
  std::unique_ptr<std::atomic<uint64_t>[]> budget;  // and its budget
  unsigned threads = 1;
  size_t groups = 0;
  std::atomic<uint64_t> done{0};
  std::atomic<int> share{0};  // the hundredths shown
};

// Shows the search's line from now on.
void show_search(Shown& s, size_t groups, unsigned threads);
// Thread w starts a group of the given budget, or has finished one.
void begin_group(Shown& s, size_t w, uint64_t budget);
void end_group(Shown& s, size_t w);
// The steps of the search the calling thread runs, against its group's
// budget; nothing outside a group.
void note_steps(uint64_t steps);

}  // namespace tri::exact
