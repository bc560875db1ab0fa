// A team of threads that one owner hands jobs of numbered chunks to: the
// owner publishes a job, works on its chunks beside the helpers and
// returns once every chunk is done. Threads join as helpers whenever they
// come free and stay until the owner closes the team; an idle helper spins
// a while, then sleeps until the owner rings for a job that counts on it.
// A job is cut into one range of chunks per member present, each range's
// claims on a cache line of its own, so that from job to job a chunk's
// data stays in one core's cache; a member that has done its range takes
// what is left of the others'. Who runs a chunk never changes what it
// computes, so a job whose chunks write their own results gives the same
// bytes on any number of helpers, none included. Cost per job: an atomic
// operation per chunk on the member's own line, one per member on a
// shared one, and a wake-up call only for a member asleep.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace tri {

struct Team {
  static constexpr size_t kSeats = 256;     // members at most, the owner included
  static constexpr size_t kTasks = 0xffff;  // claims per job at most; more chunks go several to a claim
  // A member's range of claims in a job: the job's number (low 32 bits),
  // the next claim and the end, packed so that one exchange checks all
  // three. A claim of a job the member did not read fails, whatever the
  // member read of the job's fields.
  struct alignas(64) Range {
    std::atomic<uint64_t> at{0};
    std::atomic<uint32_t> bell{0};     // rung for the member of this seat asleep
    std::atomic<bool> asleep{false};  // or about to be
  };
  unsigned seats = 1;  // the owner and the helpers that may join, at most
  // The job, written before its number is published and read together.
  alignas(64) std::atomic<uint64_t> gen{0};
  std::atomic<void*> job{nullptr};
  std::atomic<void (*)(void*, size_t, size_t)> call{nullptr};
  std::atomic<size_t> count{0}, tasks{0};
  std::atomic<unsigned> parts{0};  // the ranges of the job: the members it counts on
  alignas(64) std::atomic<size_t> left{0};  // claims of the job not yet done
  std::atomic<unsigned> helpers{0};          // helpers that have joined
  std::atomic<bool> closed{false};
  std::array<Range, kSeats> range{};
};

namespace team_detail {

// The turns an idle helper spins before it sleeps (about a millisecond on
// an idle machine, longer on a busy one, where its turns give the core up):
// longer than the owner's usual gap between the jobs of one solve, so that
// a helper is on its core for the next one without a wake-up call, and
// short against the gaps between solves, whose spinning would take cores
// from other work.
constexpr unsigned kSpin = 1 << 14;

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// An idle helper's turn: a pause, and now and then its core given up to
// whoever else wants it, so that on a busy machine it does not keep a
// member whose chunk the job waits for off its core.
inline void idle(unsigned turn) {
  pause();
  if (turn % 64 == 0) std::this_thread::yield();
}

inline uint64_t pack(uint64_t g, size_t next, size_t end) {
  return (g & 0xffffffffu) << 32 | uint64_t(next) << 16 | uint64_t(end);
}

// Works on job g from seat s of its parts: its own range first, then what
// is left of the others', one claim at a time; then counts what it did as
// done, at once. Returns how many it did.
inline size_t work(Team& t, uint64_t g, void* job, void (*call)(void*, size_t, size_t), size_t count, size_t tasks,
                 unsigned parts, unsigned s) {
  size_t done = 0;
  for (unsigned k = 0; k < parts; ++k) {
    std::atomic<uint64_t>& at = t.range[(s + k) % parts].at;
    uint64_t v = at.load(std::memory_order_relaxed);
    for (;;) {
      size_t next = (v >> 16) & 0xffff, end = v & 0xffff;
      if ((v >> 32) != (g & 0xffffffffu) || next >= end) break;
      if (!at.compare_exchange_weak(v, v + (uint64_t(1) << 16), std::memory_order_acq_rel,
                                    std::memory_order_relaxed))
        continue;
      call(job, next * count / tasks, (next + 1) * count / tasks);
      ++done;
      v = at.load(std::memory_order_relaxed);
    }
  }
  if (done) t.left.fetch_sub(done, std::memory_order_release);
  return done;
}

inline size_t present(const Team& t) {
  return std::min<size_t>({t.helpers.load(std::memory_order_relaxed) + size_t(1), t.seats, Team::kSeats});
}

}  // namespace team_detail

// Whether the owner's jobs would take helpers now: a caller with a faster
// way of its own for one thread takes that when not.
inline bool sharing(const Team& t) { return team_detail::present(t) >= 2; }

// Runs f(i) for i = 0 .. count-1 on the owner and the helpers present, or
// with alone on the owner only, and returns when all are done. Only the
// owner calls it.
template <class F>
void run(Team& t, size_t count, F& f, bool alone = false) {
  if (count == 0) return;
  unsigned parts = alone ? 1 : unsigned(std::min(team_detail::present(t), count));
  if (parts < 2) {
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
  t.parts.store(parts, std::memory_order_relaxed);
  t.left.store(tasks, std::memory_order_relaxed);
  for (unsigned s = 0; s < parts; ++s)
    t.range[s].at.store(team_detail::pack(g, s * tasks / parts, (s + 1) * tasks / parts), std::memory_order_relaxed);
  t.gen.store(g, std::memory_order_seq_cst);
  for (unsigned s = 1; s < parts; ++s) {
    Team::Range& r = t.range[s];
    if (!r.asleep.load(std::memory_order_seq_cst)) continue;
    r.bell.fetch_add(1, std::memory_order_seq_cst);
    r.bell.notify_one();
  }
  team_detail::work(t, g, &f, call, count, tasks, parts, 0);
  // The owner only pauses: it is the job's critical path, and a core
  // given up on a busy machine can be gone for a whole time slice.
  while (t.left.load(std::memory_order_acquire) != 0) team_detail::pause();
}

// Helps the team with its jobs until it is closed, when it has a seat free.
// It spins for a while after its last job, then sleeps until rung for a
// job that counts on it: jobs with fewer members pass it by asleep.
inline void help(Team& t) {
  unsigned seat = t.helpers.fetch_add(1) + 1;
  if (seat >= t.seats || seat >= Team::kSeats) return;  // the team is full
  Team::Range& mine = t.range[seat];
  uint64_t done = 0;  // the last job looked at
  for (unsigned turn = 1; !t.closed.load(std::memory_order_acquire); ++turn) {
    uint64_t g = t.gen.load(std::memory_order_acquire);
    if (g != done) {
      done = g;
      unsigned parts = t.parts.load(std::memory_order_relaxed);
      if (seat >= parts) continue;
      void* job = t.job.load(std::memory_order_relaxed);
      auto call = t.call.load(std::memory_order_relaxed);
      size_t count = t.count.load(std::memory_order_relaxed), tasks = t.tasks.load(std::memory_order_relaxed);
      team_detail::work(t, g, job, call, count, tasks, parts, seat);
      turn = 0;
      continue;
    }
    team_detail::idle(turn);
    if (turn < team_detail::kSpin) continue;
    // Marked asleep before the last look, so that an owner that publishes
    // after the look sees the mark and rings.
    mine.asleep.store(true, std::memory_order_seq_cst);
    uint32_t b = mine.bell.load(std::memory_order_seq_cst);
    if (t.gen.load(std::memory_order_seq_cst) == done && !t.closed.load(std::memory_order_seq_cst)) mine.bell.wait(b);
    mine.asleep.store(false, std::memory_order_relaxed);
    turn = 0;
  }
}

// Sends the helpers away; the owner runs no job after it.
inline void close(Team& t) {
  t.closed.store(true, std::memory_order_seq_cst);
  for (size_t s = 1; s < std::min<size_t>(t.seats, Team::kSeats); ++s) {
    t.range[s].bell.fetch_add(1, std::memory_order_seq_cst);
    t.range[s].bell.notify_all();
  }
}

}  // namespace tri
