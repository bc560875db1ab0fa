// The exact search's progress line: the share of groups done, and how far
// the group furthest into its budget has gone, in tenths of the budget.
// Every report is a relaxed store or two; the branch loop reports each
// node's steps. Nothing here changes a result.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tri::exact {

class SearchProgress {
 public:
  SearchProgress(size_t groups, unsigned threads, uint64_t budget);
  ~SearchProgress();
  // Thread w starts a group, or has finished one.
  void begin_group(size_t w);
  void end_group(size_t w);
  void note(uint64_t steps);

 private:
  std::unique_ptr<std::atomic<uint64_t>[]> steps_;  // of each thread's current group
  unsigned threads_;
  uint64_t budget_;
  std::atomic<uint64_t> done_{0};
  std::atomic<int> tenth_{0};  // shown
  void show(int tenth);
};

// The steps of the search the calling thread runs, against its group's
// budget; nothing when no search on this thread is shown.
void note_steps(uint64_t steps);

}  // namespace tri::exact
