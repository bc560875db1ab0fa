// The exact search's progress line (exact/shown.h): the phase's text names
// the tenth of the budget the furthest group has reached, the share counts
// the groups done. O(threads) per group and per tenth reached.
#include "exact/shown.h"

#include <algorithm>

#include "text/progress.h"

namespace tri::exact {

namespace {

// Whole texts, so that the line's thread only ever reads text that stays.
constexpr const char* kTenths[] = {
    "searching (group steps 0% of budget), groups",  "searching (group steps 10% of budget), groups",
    "searching (group steps 20% of budget), groups", "searching (group steps 30% of budget), groups",
    "searching (group steps 40% of budget), groups", "searching (group steps 50% of budget), groups",
    "searching (group steps 60% of budget), groups", "searching (group steps 70% of budget), groups",
    "searching (group steps 80% of budget), groups", "searching (group steps 90% of budget), groups",
    "searching (group steps 100% of budget), groups"};

thread_local SearchProgress* current = nullptr;
thread_local size_t slot = 0;

}  // namespace

SearchProgress::SearchProgress(size_t groups, unsigned threads, uint64_t budget)
    : steps_(new std::atomic<uint64_t>[threads]), threads_(threads), budget_(std::max<uint64_t>(budget, 1)) {
  for (unsigned w = 0; w < threads; ++w) steps_[w] = 0;
  progress_phase(kTenths[0], groups);
}

SearchProgress::~SearchProgress() { current = nullptr; }

void SearchProgress::begin_group(size_t w) {
  current = this;
  slot = w;
  steps_[w].store(0, std::memory_order_relaxed);
}

void SearchProgress::end_group(size_t w) {
  current = nullptr;
  steps_[w].store(0, std::memory_order_relaxed);
  progress_done(done_.fetch_add(1, std::memory_order_relaxed) + 1);
  // The furthest of the groups still running.
  uint64_t most = 0;
  for (unsigned v = 0; v < threads_; ++v) most = std::max(most, steps_[v].load(std::memory_order_relaxed));
  show(int(std::min<uint64_t>(10, most / (budget_ / 10 + 1))));
}

void SearchProgress::note(uint64_t steps) {
  steps_[slot].store(steps, std::memory_order_relaxed);
  int tenth = int(std::min<uint64_t>(10, steps / (budget_ / 10 + 1)));
  if (tenth > tenth_.load(std::memory_order_relaxed)) show(tenth);
}

void SearchProgress::show(int tenth) {
  tenth_.store(tenth, std::memory_order_relaxed);
  progress_state().phase.store(kTenths[tenth], std::memory_order_relaxed);
}

void note_steps(uint64_t steps) {
  if (current) current->note(steps);
}

}  // namespace tri::exact
