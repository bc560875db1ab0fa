// A progress line on standard error for long runs: once a run has lasted
// about two seconds, and only when standard error is a terminal, one line
// that names the phase and the share done is redrawn in place a few times a
// second by a thread of its own, and erased when the run ends. Reporting
// progress is one relaxed store, so hot loops may do it freely; nothing here
// changes what a program writes to standard output.
#pragma once

#include <atomic>
#include <cstdint>

namespace tri {

struct ProgressState {
  std::atomic<const char*> phase{nullptr};
  std::atomic<uint64_t> done{0}, total{0};  // total 0: the share is unknown
  std::atomic<bool> bytes{false};           // done counts bytes: shown in MB
};

inline ProgressState& progress_state() {
  static ProgressState s;
  return s;
}

// Starts the line's thread when standard error is a terminal; name leads
// the line.
void progress_start(const char* name);
// Names the phase now running and how much work it has (0 when unknown).
void progress_phase(const char* phase, uint64_t total, bool bytes = false);
inline void progress_done(uint64_t done) { progress_state().done.store(done, std::memory_order_relaxed); }
// Erases the line, if one is shown, so that a message can be printed;
// the line comes back at the next redraw.
void progress_clear();
// Erases the line for good and stops the thread.
void progress_stop();

}  // namespace tri
