// A team of threads that one owner hands jobs of numbered chunks to: the
// owner publishes a job, works on its chunks beside the helpers and
// returns once every chunk is done. Threads join as helpers whenever they
// come free and stay until the owner closes the team; an idle helper spins
// a while on its core, then sleeps until the owner rings for a job that
// counts on it. A job is cut into one range of chunks per member it takes,
// each range's claims on a cache line of its own, so that from job to job
// a chunk's data stays in one core's cache; a member that has done its
// range takes what is left of the others'. How many members a job takes
// follows the owner's timing of its jobs (the pace, below). Who runs a
// chunk never changes what it computes, so a job whose chunks write their
// own results gives the same bytes on any number of helpers, none
// included. Cost per job: two clock reads, an atomic operation per chunk
// on the member's own line, one per member on a shared one, and a wake-up
// call only for a member asleep.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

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
  // The owner's own: how many members its jobs take, from the seconds per
  // chunk it saw at each level (2^level members; 0 not yet seen). On a
  // busy machine a helper taken off its core mid-chunk holds up the whole
  // job, so fewer members can be faster; the owner keeps to the fastest
  // level seen and now and then tries its neighbours.
  struct Pace {
    unsigned level = ~0u;  // the current one; none yet
    unsigned jobs = 0, windows = 0;
    double chunks = 0, seconds = 0;
    std::array<double, 9> rate{};
  } pace;
};

namespace team_detail {

constexpr unsigned kWindow = 256;  // jobs timed together at one level: a few of a solve's rounds
constexpr unsigned kTry = 4;       // windows between tries of another level

// How long an idle helper spins before it sleeps: longer than the owner's
// usual gap between the jobs of one solve, so that a helper is on its core
// for the next one, and short against the gaps between solves, whose
// spinning would take cores from other work.
constexpr auto kSpin = std::chrono::microseconds(300);

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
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

// The level at which the next jobs run, of 0 .. top: after each window
// its seconds per chunk are blended into its level's, and the next window
// runs at the highest level not yet seen, else at the fastest, or every
// kTry-th at one beside it, in turn above and below.
inline unsigned level_of(Team::Pace& p, unsigned top) {
  if (p.level == ~0u) return p.level = top;
  if (p.level > top) p.level = top;
  if (++p.jobs < kWindow) return p.level;
  double r = p.seconds / std::max(p.chunks, 1.0);
  double& seen = p.rate[p.level];
  seen = seen > 0 ? 0.5 * seen + 0.5 * r : r;
  p.jobs = 0, p.chunks = 0, p.seconds = 0;
  unsigned best = 0;
  for (unsigned l = top + 1; l-- > 0;)
    if (p.rate[l] == 0) return p.level = l;
  for (unsigned l = 1; l <= top; ++l)
    if (p.rate[l] < p.rate[best]) best = l;
  if (++p.windows % kTry != 0) return p.level = best;
  bool up = (p.windows / kTry) % 2 == 1;
  unsigned next = up ? std::min(best + 1, top) : best == 0 ? 0 : best - 1;
  if (next == best) next = up ? (best == 0 ? 0 : best - 1) : std::min(best + 1, top);
  return p.level = next;
}


inline size_t present(const Team& t) {
  return std::min<size_t>({t.helpers.load(std::memory_order_relaxed) + size_t(1), t.seats, Team::kSeats});
}

}  // namespace team_detail

// Whether the owner's next jobs are to take helpers: a caller with a
// faster way of its own for one thread takes that when not.
inline bool sharing(const Team& t) { return team_detail::present(t) >= 2 && t.pace.level != 0; }

// Runs f(i) for i = 0 .. count-1 on the owner and the helpers present, or
// with alone on the owner only (timed as one), and returns when all are
// done. Only the owner calls it.
template <class F>
void run(Team& t, size_t count, F& f, bool alone = false) {
  if (count == 0) return;
  size_t present = team_detail::present(t);
  if (present < 2 || count < 2) {
    for (size_t i = 0; i < count; ++i) f(i);
    return;
  }
  unsigned top = 0;
  while (top + 1 < t.pace.rate.size() && (size_t(2) << top) <= present) ++top;
  unsigned level = team_detail::level_of(t.pace, top);
  size_t most = level == top ? present : size_t(1) << level;
  unsigned parts = alone ? 1 : unsigned(std::min(most, count));
  auto begin = std::chrono::steady_clock::now();
  auto timed = [&] {
    t.pace.chunks += double(count);
    t.pace.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  };
  if (parts < 2) {
    for (size_t i = 0; i < count; ++i) f(i);
    timed();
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
  while (t.left.load(std::memory_order_acquire) != 0) team_detail::pause();
  timed();
}

// Helps the team with its jobs until it is closed, when it has a seat free.
// It spins for a while after its last job, then sleeps until rung for a
// job that counts on it: jobs with fewer members pass it by asleep.
inline void help(Team& t) {
  unsigned seat = t.helpers.fetch_add(1) + 1;
  if (seat >= t.seats || seat >= Team::kSeats) return;  // the team is full
  Team::Range& mine = t.range[seat];
  uint64_t done = 0;  // the last job looked at
  auto until = std::chrono::steady_clock::now() + team_detail::kSpin;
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
      until = std::chrono::steady_clock::now() + team_detail::kSpin;
      continue;
    }
    team_detail::pause();
    if (turn % 64 != 0 || std::chrono::steady_clock::now() < until) continue;
    // Marked asleep before the last look, so that an owner that publishes
    // after the look sees the mark and rings.
    mine.asleep.store(true, std::memory_order_seq_cst);
    uint32_t b = mine.bell.load(std::memory_order_seq_cst);
    if (t.gen.load(std::memory_order_seq_cst) == done && !t.closed.load(std::memory_order_seq_cst)) mine.bell.wait(b);
    mine.asleep.store(false, std::memory_order_relaxed);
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
