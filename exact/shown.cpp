// The exact search's progress line (exact/shown.h): the phase's text names
// the hundredth of the budget the furthest group has reached, the share
// counts the groups done. O(threads) per group done.
#include "exact/shown.h"

#include <algorithm>
#include <array>

#include "text/progress.h"

namespace tri::exact {

namespace {

// Whole texts made once, so that the line's thread only reads text that
// never changes.
using Text = std::array<char, 64>;
constexpr std::array<Text, 101> make_texts() {
  std::array<Text, 101> t{};
  constexpr char head[] = "searching (group steps ", tail[] = "% of budget), groups";
  for (int k = 0; k <= 100; ++k) {
    size_t i = 0;
    for (char c : head)
      if (c) t[size_t(k)][i++] = c;
    if (k >= 100) t[size_t(k)][i++] = '1';
    if (k >= 10) t[size_t(k)][i++] = char('0' + k / 10 % 10);
    t[size_t(k)][i++] = char('0' + k % 10);
    for (char c : tail)
      if (c) t[size_t(k)][i++] = c;
  }
  return t;
}
constexpr std::array<Text, 101> kTexts = make_texts();

thread_local Shown* current = nullptr;
thread_local size_t slot = 0;

int hundredths(uint64_t steps, uint64_t budget) { return int(std::min<uint64_t>(100, steps / (budget / 100 + 1))); }

void show_share(Shown& s, int share) {
  s.share.store(share, std::memory_order_relaxed);
  progress_state().phase.store(kTexts[size_t(share)].data(), std::memory_order_relaxed);
}

}  // namespace

void show_search(Shown& s, size_t groups, unsigned threads) {
  s.steps.reset(new std::atomic<uint64_t>[threads]);
  s.budget.reset(new std::atomic<uint64_t>[threads]);
  for (unsigned w = 0; w < threads; ++w) {
    s.steps[w] = 0;
    s.budget[w] = 1;
  }
  s.threads = threads;
  s.groups = std::max<size_t>(groups, 1);
  // In whole hundredths of the groups, so that the last one running does
  // not show as all done.
  progress_phase(kTexts[0].data(), 100);
}

void begin_group(Shown& s, size_t w, uint64_t budget) {
  current = &s;
  slot = w;
  s.steps[w].store(0, std::memory_order_relaxed);
  s.budget[w].store(budget, std::memory_order_relaxed);
}

void end_group(Shown& s, size_t w) {
  current = nullptr;
  s.steps[w].store(0, std::memory_order_relaxed);
  uint64_t done = s.done.fetch_add(1, std::memory_order_relaxed) + 1;
  progress_done(done * 100 / s.groups);
  int most = 0;  // of the groups still running
  for (unsigned v = 0; v < s.threads; ++v)
    most = std::max(most, hundredths(s.steps[v].load(std::memory_order_relaxed), s.budget[v].load(std::memory_order_relaxed)));
  show_share(s, most);
}

void note_steps(uint64_t steps) {
  Shown* s = current;
  if (!s) return;
  s->steps[slot].store(steps, std::memory_order_relaxed);
  int share = hundredths(steps, s->budget[slot].load(std::memory_order_relaxed));
  if (share > s->share.load(std::memory_order_relaxed)) show_share(*s, share);
}

}  // namespace tri::exact
