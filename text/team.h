// A team of threads that one owner hands jobs of numbered chunks to: the
// owner publishes a job, works on its chunks beside the helpers and
// returns once every chunk is done. Threads join as helpers whenever they
// come free and stay until the owner closes the team; an idle helper spins
// a while, then sleeps until the next job. Each member starts at its own
// share of the chunks, so that from job to job a chunk's data stays in
// one core's cache, and takes what others have left once its share is
// done. Who runs a chunk never changes what it computes, so a job whose
// chunks write their own results gives the same bytes on any number of
// helpers, none included. Cost per job: an atomic operation per chunk and
// one wake-up call.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace tri {

struct Team {
  static constexpr size_t kTasks = 1024;  // claims per job at most; more chunks go several to a claim
  // Each counter on a cache line of its own: the helpers poll some while
  // others are written.
  struct alignas(64) Mark {
    std::atomic<uint64_t> job{0};
  };
  unsigned seats = 1;                                // the owner and the helpers that may join
  alignas(64) std::atomic<uint64_t> gen{0};          // the last job published
  alignas(64) std::atomic<size_t> left{0};           // claims of the job not yet done
  alignas(64) std::atomic<uint32_t> bell{0};         // rung at each job and at closing, for the sleepers
  std::atomic<unsigned> helpers{0};                  // helpers that have joined
  std::atomic<bool> closed{false};
  // The job, written before its generation is published and read again
  // after it, to tell a job from the next.
  alignas(64) std::atomic<void*> job{nullptr};
  std::atomic<void (*)(void*, size_t, size_t)> call{nullptr};
  std::atomic<size_t> count{0}, tasks{0};
  std::array<Mark, kTasks> taken{};  // per claim: 2g open in job g, 2g + 1 taken
};

namespace team_detail {

// A wait's turn: a pause, and now and then the core given up to whoever
// else wants it, so that on a busy machine a member spinning does not keep
// off the one whose chunk it waits for.
inline void pause(unsigned& turn) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
  if (++turn % 64 == 0) std::this_thread::yield();
}

// Works on job g from seat s of the team: its own share first, then what
// is left of the others'. The owner opens a job's claims (2g) before it
// publishes the job, and a claim turns 2g into 2g + 1: a member that read
// the job's fields too late claims nothing, as it only takes claims open
// for the job it thinks it read.
inline void work(Team& t, uint64_t g, void* job, void (*call)(void*, size_t, size_t), size_t count, size_t tasks,
                 unsigned s) {
  size_t first = size_t(s % t.seats) * tasks / t.seats;
  for (size_t n = 0; n < tasks; ++n) {
    size_t u = (first + n) % tasks;
    uint64_t open = 2 * g;
    if (t.taken[u].job.load(std::memory_order_relaxed) != open ||
        !t.taken[u].job.compare_exchange_strong(open, 2 * g + 1, std::memory_order_acq_rel))
      continue;
    call(job, u * count / tasks, (u + 1) * count / tasks);
    t.left.fetch_sub(1, std::memory_order_release);
  }
}

}  // namespace team_detail

// Runs f(i) for i = 0 .. count-1 on the owner and the helpers present, and
// returns when all are done. Only the owner calls it.
template <class F>
void run(Team& t, size_t count, F& f) {
  if (count == 0) return;
  if (count == 1 || t.helpers.load(std::memory_order_relaxed) == 0) {
    for (size_t i = 0; i < count; ++i) f(i);
    return;
  }
  auto call = [](void* job, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) (*static_cast<F*>(job))(i);
  };
  size_t tasks = std::min(count, Team::kTasks);
  uint64_t g = t.gen.load(std::memory_order_relaxed) + 1;
  t.job.store(&f, std::memory_order_relaxed);
  t.call.store(call, std::memory_order_relaxed);
  t.count.store(count, std::memory_order_relaxed);
  t.tasks.store(tasks, std::memory_order_relaxed);
  t.left.store(tasks, std::memory_order_relaxed);
  for (size_t u = 0; u < tasks; ++u) t.taken[u].job.store(2 * g, std::memory_order_relaxed);
  t.gen.store(g, std::memory_order_seq_cst);
  t.bell.fetch_add(1, std::memory_order_seq_cst);
  t.bell.notify_all();
  team_detail::work(t, g, &f, call, count, tasks, 0);
  for (unsigned turn = 0; t.left.load(std::memory_order_acquire) != 0;) team_detail::pause(turn);
}

// Helps the team with its jobs until it is closed.
inline void help(Team& t) {
  unsigned seat = t.helpers.fetch_add(1) + 1;
  uint64_t done = 0;  // the last job worked on
  while (!t.closed.load(std::memory_order_acquire)) {
    uint64_t g = t.gen.load(std::memory_order_acquire);
    if (g != done) {
      void* job = t.job.load(std::memory_order_relaxed);
      auto call = t.call.load(std::memory_order_relaxed);
      size_t count = t.count.load(std::memory_order_relaxed), tasks = t.tasks.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (t.gen.load(std::memory_order_relaxed) == g) team_detail::work(t, g, job, call, count, tasks, seat);
      done = g;
      continue;
    }
    bool fresh = false;
    for (unsigned turn = 0; turn < 20000 && !fresh;) {
      team_detail::pause(turn);
      fresh = t.gen.load(std::memory_order_relaxed) != done || t.closed.load(std::memory_order_relaxed);
    }
    if (fresh) continue;
    uint32_t b = t.bell.load(std::memory_order_seq_cst);
    if (t.gen.load(std::memory_order_seq_cst) != done || t.closed.load(std::memory_order_seq_cst)) continue;
    t.bell.wait(b);
  }
}

// Sends the helpers away; the owner runs no job after it.
inline void close(Team& t) {
  t.closed.store(true, std::memory_order_seq_cst);
  t.bell.fetch_add(1, std::memory_order_seq_cst);
  t.bell.notify_all();
}

}  // namespace tri
