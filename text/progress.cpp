#include "text/progress.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace tri {

namespace {

struct Line {
  std::mutex m;
  std::condition_variable wake;
  std::thread thread;
  bool stop = false;
  std::atomic<bool> shown{false};  // read by the signal handler too
  const char* name = "";
};

Line& line() {
  static Line l;
  return l;
}

void erase_locked(Line& l) {
  if (!l.shown) return;
  // Back to the start of the line and clear it.
  (void)!::write(2, "\r\033[K", 4);
  l.shown = false;
}

void draw_locked(Line& l, double seconds) {
  ProgressState& s = progress_state();
  const char* phase = s.phase.load(std::memory_order_relaxed);
  if (!phase) return;
  uint64_t done = s.work.done.load(std::memory_order_relaxed), total = s.work.total.load(std::memory_order_relaxed);
  char text[160];
  int len;
  if (total > 0)
    len = std::snprintf(text, sizeof text, "\r\033[K%s: %s %.0f%% (%.0f s)", l.name, phase,
                        100.0 * double(done < total ? done : total) / double(total), seconds);
  else if (s.bytes.load(std::memory_order_relaxed))
    len = std::snprintf(text, sizeof text, "\r\033[K%s: %s %.1f MB (%.0f s)", l.name, phase, double(done) / 1e6, seconds);
  else
    len = std::snprintf(text, sizeof text, "\r\033[K%s: %s (%.0f s)", l.name, phase, seconds);
  if (len > 0 && ::write(2, text, size_t(len)) == len) l.shown = true;
}

// SIGINT or SIGTERM: the line goes, then the signal does what it would
// have done. Only write(2) and the atomic flag: both are safe in a handler.
void on_stop_signal(int sig) {
  if (line().shown.load()) (void)!::write(2, "\r\033[K", 4);
  signal(sig, SIG_DFL);
  raise(sig);
}

void catch_stop_signals() {
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    // A signal the program's starter told it to ignore stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

void run_line() {
  Line& l = line();
  auto begin = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(l.m);
  // Quiet for the first two seconds: most runs end before.
  if (l.wake.wait_until(lock, begin + std::chrono::seconds(2), [&] { return l.stop; })) return;
  while (!l.stop) {
    draw_locked(l, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    l.wake.wait_for(lock, std::chrono::milliseconds(250), [&] { return l.stop; });
  }
}

}  // namespace

void progress_start(const char* name) {
  Line& l = line();
  if (l.thread.joinable() || !::isatty(2)) return;
  l.name = name;
  catch_stop_signals();
  try {
    l.thread = std::thread(run_line);
  } catch (const std::system_error&) {  // no room for another thread: no line
  }
}

Progress* progress_phase(const char* phase, uint64_t total, bool bytes) {
  ProgressState& s = progress_state();
  progress_total(&s.work, total);
  s.bytes.store(bytes, std::memory_order_relaxed);
  s.phase.store(phase, std::memory_order_relaxed);
  return &s.work;
}

void progress_clear() {
  Line& l = line();
  if (!l.thread.joinable()) return;
  std::lock_guard<std::mutex> lock(l.m);
  erase_locked(l);
}

void progress_stop() {
  Line& l = line();
  if (!l.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(l.m);
    l.stop = true;
    erase_locked(l);
  }
  l.wake.notify_all();
  l.thread.join();
}

}  // namespace tri
