// A progress line on standard error for long runs: once a run has lasted
// about two seconds, and only when standard error is a terminal, one line
// that names the phase and the share done is redrawn in place a few times a
// second by a thread of its own, and erased when the run ends or is
// interrupted (SIGINT, SIGTERM). The share comes from one count
// (text/counter.h) that the running phase is given to advance; nothing here
// changes what a program writes to standard output.
#pragma once

#include <atomic>
#include <cstdint>

#include "text/counter.h"

namespace tri {

struct ProgressState {
  std::atomic<const char*> phase{nullptr};
  Progress work;                   // of the phase
  std::atomic<bool> bytes{false};  // work counts bytes: shown in MB
};

inline ProgressState& progress_state() {
  static ProgressState s;
  return s;
}

// Starts the line's thread when standard error is a terminal, and from then
// on erases the line before SIGINT or SIGTERM ends the program; name leads
// the line.
void progress_start(const char* name);
// Names the phase now running and how much work it has (0 when unknown);
// returns the count it shows, for the phase to advance.
Progress* progress_phase(const char* phase, uint64_t total, bool bytes = false);
inline void progress_done(uint64_t done) { progress_at(&progress_state().work, done); }
// Erases the line, if one is shown, so that a message can be printed;
// the line comes back at the next redraw.
void progress_clear();
// Erases the line for good and stops the thread.
void progress_stop();

}  // namespace tri
