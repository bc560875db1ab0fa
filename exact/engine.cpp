// The primal-dual iterations, their restarts and the bounds read off them.
// Each pass runs in chunks of a fixed size, on the engine's team when it
// has one and the solve is large; a sum adds its chunks' sums in chunk
// order, so the bits never depend on who ran the chunks.
#include "exact/engine.h"

#include <algorithm>
#include <cmath>

#include "exact/tuning.h"
#include "text/team.h"

namespace tri {

namespace {

constexpr int32_t kCheck = 32;      // iterations between looks at the bound and the restarts
constexpr double kStep = 0.95;      // of the largest steps that converge
constexpr double kRoom = 0.05;      // of the room below the budget, the gap a solve with one stops at
constexpr double kFloor = 1e-3;     // and the least gap it asks for
constexpr double kSufficient = 0.2, kNecessary = 0.8, kArtificial = 0.36;
constexpr double kFollow = 0.5;     // how far the primal weight follows a restart's measure
constexpr size_t kChunk = 1024;     // rows or cells a chunk of a pass

size_t rows(const Engine& e) { return e.start.size() - 1; }

// Calls f(lo, hi) on the chunks of 0 .. n, on the team when given (with
// alone, on its owner only).
template <class F>
void each(Team* t, size_t n, F f, bool alone = false) {
  size_t k = (n + kChunk - 1) / kChunk;
  auto one = [&](size_t j) { f(j * kChunk, std::min(n, (j + 1) * kChunk)); };
  if (t) {
    run(*t, k, one, alone);
  } else {
    for (size_t j = 0; j < k; ++j) one(j);
  }
}

// A sum over 0 .. n, f(lo, hi, from) adding a chunk's terms to from in
// order: the first chunk from init, the others from 0, their sums added in
// chunk order. On one chunk it is the plain sum.
template <class F>
double sum(Team* t, size_t n, double init, F f) {
  if (n <= kChunk) return f(size_t(0), n, init);
  size_t k = (n + kChunk - 1) / kChunk;
  // The owner's, kept from sum to sum; named by reference, since the
  // helpers' chunks would each find their own thread's.
  thread_local std::vector<double> kept;
  std::vector<double>& part = kept;
  if (part.size() < k) part.resize(k);
  each(t, n, [&](size_t lo, size_t hi) { part[lo / kChunk] = f(lo, hi, lo == 0 ? init : 0.0); });
  double s = part[0];
  for (size_t j = 1; j < k; ++j) s += part[j];
  return s;
}

// The range of each cell in the states given.
struct Box {
  std::vector<double> lo, hi;
};

Box box_of(const std::vector<CellState>& status, Team* t = nullptr) {
  Box b;
  b.lo.resize(status.size());
  b.hi.resize(status.size());
  each(t, status.size(), [&](size_t from, size_t to) {
    for (size_t c = from; c < to; ++c) {
      b.lo[c] = status[c] == CellState::kDeleted ? 1.0 : 0.0;
      b.hi[c] = status[c] == CellState::kKept ? 0.0 : 1.0;
    }
  });
  return b;
}

// The engine's own numbering of the cells, in the order the rows first
// meet them, with the rows' entries in it; once after the rows change.
void number_cells(Engine& e, size_t n) {
  if (!e.outer.empty() || n == 0) return;
  e.inner.assign(n, -1);
  for (int32_t c : e.col)
    if (e.inner[size_t(c)] < 0) e.inner[size_t(c)] = int32_t(e.outer.size()), e.outer.push_back(c);
  for (size_t c = 0; c < n; ++c)
    if (e.inner[c] < 0) e.inner[c] = int32_t(e.outer.size()), e.outer.push_back(int32_t(c));
  e.icol.resize(e.col.size());
  for (size_t k = 0; k < e.col.size(); ++k) e.icol[k] = e.inner[size_t(e.col[k])];
}

// The entries by cell in row order, for a team's gathers; from the rows'
// entries in the engine's numbering, once after the rows change.
void index_cells(Engine& e, size_t n) {
  if (!e.cfirst.empty()) return;
  e.cfirst.assign(n + 1, 0);
  for (int32_t c : e.col) ++e.cfirst[size_t(c) + 1];
  for (size_t c = 0; c < n; ++c) e.cfirst[c + 1] += e.cfirst[c];
  e.crow.resize(e.col.size());
  e.ccoef.resize(e.col.size());
  std::vector<int32_t> at(e.cfirst.begin(), e.cfirst.end() - 1);
  for (size_t i = 0; i < rows(e); ++i)
    for (int32_t k = e.start[i]; k < e.start[i + 1]; ++k) {
      int32_t& a = at[size_t(e.col[size_t(k)])];
      e.crow[size_t(a)] = int32_t(i);
      e.ccoef[size_t(a++)] = e.coef[size_t(k)];
    }
}

// The states in the engine's numbering.
std::vector<CellState> inner_states(const Engine& e, const std::vector<CellState>& status) {
  std::vector<CellState> s(status.size());
  for (size_t i = 0; i < s.size(); ++i) s[i] = status[size_t(e.outer[i])];
  return s;
}

// A large solve runs in the engine's own numbering, so that a chunk of
// rows and the cells it reads lie together (on a team, in one core's
// cache): for its length the rows' entries and the point are in it, and
// they are put back after, whatever happens.
struct Inner {
  Engine& e;
  bool on;
  Inner(Engine& engine, bool big, bool team) : e(engine), on(big) {
    if (!on) return;
    number_cells(e, e.x.size());
    std::swap(e.col, e.icol);
    e.x = outward(e.x, false);
    if (team) index_cells(e, e.x.size());
  }
  ~Inner() {
    if (!on) return;
    std::swap(e.col, e.icol);
    e.x = outward(e.x, true);
  }
  // v in the other numbering: the caller's (back) or the engine's.
  std::vector<double> outward(const std::vector<double>& v, bool back) const {
    std::vector<double> w(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      if (back) w[size_t(e.outer[i])] = v[i];
      else w[i] = v[size_t(e.outer[i])];
    }
    return w;
  }
};

// out[from .. to) = the rows' prices y summed per cell, each cell
// gathering its entries in row order: the order in which the rows' scatter
// adds them, and it skips zeros as the scatter does, so the bits are the
// same either way.
void gather(const Engine& e, const std::vector<double>& y, std::vector<double>& out, size_t from, size_t to) {
  for (size_t c = from; c < to; ++c) {
    double s = 0;
    for (int32_t k = e.cfirst[c]; k < e.cfirst[c + 1]; ++k) {
      double v = y[size_t(e.crow[size_t(k)])];
      if (v != 0) s += e.ccoef[size_t(k)] * v;
    }
    out[c] = s;
  }
}

// out = the rows' prices y summed per cell: gathered on a team, else
// scattered row by row.
void transpose_times(const Engine& e, const std::vector<double>& y, std::vector<double>& out, Team* t = nullptr) {
  if (t) {
    each(t, out.size(), [&](size_t from, size_t to) { gather(e, y, out, from, to); });
    return;
  }
  std::fill(out.begin(), out.end(), 0.0);
  for (size_t i = 0; i < size_t(e.plain); ++i) {
    double v = y[i];
    if (v == 0) continue;
    const int32_t* c = &e.col[3 * i];
    out[size_t(c[0])] += v, out[size_t(c[1])] += v, out[size_t(c[2])] += v;
  }
  for (size_t i = size_t(e.plain); i < rows(e); ++i) {
    double v = y[i];
    if (v == 0) continue;
    for (int32_t k = e.start[i]; k < e.start[i + 1]; ++k) out[size_t(e.col[size_t(k)])] += e.coef[size_t(k)] * v;
  }
}

// Row i's entries times x; a sum that differs from the plain one only in
// the sign of a zero, which its callers subtract from the right side.
double row_times(const Engine& e, size_t i, const std::vector<double>& x) {
  if (i < size_t(e.plain)) {
    const int32_t* c = &e.col[3 * i];
    double s = x[size_t(c[0])];
    s += x[size_t(c[1])];
    return s + x[size_t(c[2])];
  }
  double s = 0;
  for (int32_t k = e.start[i]; k < e.start[i + 1]; ++k) s += e.coef[size_t(k)] * x[size_t(e.col[size_t(k)])];
  return s;
}

// The Lagrangian bound of y, whose rows' prices per cell are aty.
double bound_of(const Engine& e, const Box& b, const std::vector<double>& y, const std::vector<double>& aty,
                Team* t = nullptr) {
  double total = sum(t, rows(e), 0.0, [&](size_t from, size_t to, double s) {
    for (size_t i = from; i < to; ++i) s += e.rhs[i] * y[i];
    return s;
  });
  return sum(t, aty.size(), total, [&](size_t from, size_t to, double s) {
    for (size_t c = from; c < to; ++c) {
      double r = 1 - aty[c];
      s += r < 0 ? b.hi[c] * r : b.lo[c] * r;
    }
    return s;
  });
}

// The sum of the entries of v.
double total_of(const std::vector<double>& v, Team* t) {
  return sum(t, v.size(), 0.0, [&](size_t from, size_t to, double s) {
    for (size_t c = from; c < to; ++c) s += v[c];
    return s;
  });
}

// How far x falls short of the rows, squared; and the cost of a cover
// made from it by raising the free cells of each row still short, largest
// first (infinite when a row has no free cell left to raise). The raises
// go row by row; a row x already meets needs none, as raising cells with
// no negative entry only adds to a row, so only the rows x misses are
// visited in that order. short_rows is scratch.
double shortfall(const Engine& e, const Box& b, const std::vector<double>& x, double& cover,
                 std::vector<double>& z, std::vector<uint8_t>& short_rows, Team* t = nullptr) {
  z = x;
  short_rows.resize(rows(e));
  double missing = sum(t, rows(e), 0.0, [&](size_t from, size_t to, double s) {
    for (size_t i = from; i < to; ++i) {
      double d = e.rhs[i] - row_times(e, i, x);
      if (d > 0) s += d * d;
      short_rows[i] = d > 0 || e.negative;
    }
    return s;
  });
  for (size_t i = 0; i < rows(e); ++i) {
    if (!short_rows[i]) continue;
    double need = e.rhs[i] - row_times(e, i, z);
    while (need > 1e-12) {
      int32_t pick = -1;
      for (int32_t k = e.start[i]; k < e.start[i + 1]; ++k) {
        int32_t c = e.col[size_t(k)];
        if (z[size_t(c)] < b.hi[size_t(c)] && (pick < 0 || z[size_t(c)] > z[size_t(e.col[size_t(pick)])])) pick = k;
      }
      if (pick < 0) break;
      size_t c = size_t(e.col[size_t(pick)]);
      double raise = std::min(need / e.coef[size_t(pick)], b.hi[c] - z[c]);
      z[c] += raise;
      need -= raise * e.coef[size_t(pick)];
    }
    if (need > 1e-9) cover = 1e300;
  }
  if (cover < 1e300) cover = total_of(z, t);
  return missing;
}

double distance(const std::vector<double>& a, const std::vector<double>& b, Team* t) {
  return std::sqrt(sum(t, a.size(), 0.0, [&](size_t from, size_t to, double s) {
    for (size_t i = from; i < to; ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
    return s;
  }));
}

// Coordinate ascent on the prices y (aty their sums per cell): each row's
// price in turn set to the one that makes the bound largest with the
// others held, so the bound never falls. The bound's slope in a row's
// price is its right side less the entries of the cells at their upper
// end; a cell goes there once its reduced cost falls below 0, so the price
// rises through those breakpoints while the slope stays positive. For
// rows of non-negative entries only; O(the entries) a pass.
void ascend(const Engine& e, const Box& b, std::vector<double>& y, std::vector<double>& aty, int passes,
            std::vector<std::pair<double, double>>& breaks) {
  for (int pass = 0; pass < passes; ++pass)
    for (size_t i = 0; i < rows(e); ++i) {
      double slope = e.rhs[i], at = y[i];
      breaks.clear();
      for (int32_t k = e.start[i]; k < e.start[i + 1]; ++k) {
        size_t c = size_t(e.col[size_t(k)]);
        double a = e.coef[size_t(k)];
        slope -= a * b.lo[c];
        if (b.hi[c] > b.lo[c]) breaks.push_back({std::max(0.0, y[i] + (1 - aty[c]) / a), a * (b.hi[c] - b.lo[c])});
      }
      if (slope <= 0) {
        at = 0;
      } else {
        std::sort(breaks.begin(), breaks.end());
        for (const auto& [point, a] : breaks)
          if ((slope -= a) <= 0) {
            at = point;
            break;
          }
      }
      if (at == y[i]) continue;
      for (int32_t k = e.start[i]; k < e.start[i + 1]; ++k)
        aty[size_t(e.col[size_t(k)])] += e.coef[size_t(k)] * (at - y[i]);
      y[i] = at;
    }
}

}  // namespace

Engine make_engine(int32_t cells) {
  Engine e;
  e.x.assign(size_t(cells), 0.0);
  return e;
}

void add_row(Engine& e, const int32_t* cells, const double* coef, int32_t size, double rhs) {
  e.col.insert(e.col.end(), cells, cells + size);
  e.coef.insert(e.coef.end(), coef, coef + size);
  e.start.push_back(int32_t(e.col.size()));
  e.rhs.push_back(rhs);
  e.y.push_back(0.0);
  for (int32_t k = 0; k < size; ++k) e.negative |= coef[k] < 0;
  if (size_t(e.plain) + 1 == rows(e) && size == 3 && coef[0] == 1 && coef[1] == 1 && coef[2] == 1 && rhs == 1)
    ++e.plain;
  e.outer.clear();
  e.cfirst.clear();
}

void keep_rows(Engine& e, const std::vector<uint8_t>& keep) {
  Engine k;
  k.x = std::move(e.x);
  k.weight = e.weight;
  k.team = e.team;
  for (size_t i = 0; i < rows(e); ++i) {
    if (!keep[i]) continue;
    add_row(k, &e.col[size_t(e.start[i])], &e.coef[size_t(e.start[i])], e.start[i + 1] - e.start[i], e.rhs[i]);
    k.y.back() = e.y[i];
  }
  e = std::move(k);
}

double lagrangian(const Engine& e, const std::vector<CellState>& status, const std::vector<double>& price) {
  std::vector<double> aty(status.size());
  transpose_times(e, price, aty);
  return bound_of(e, box_of(status), price, aty);
}

double engine_ascend(const Engine& e, const std::vector<CellState>& status, std::vector<double>& price, int passes) {
  Box b = box_of(status);
  std::vector<double> aty(status.size());
  std::vector<std::pair<double, double>> breaks;
  transpose_times(e, price, aty);
  ascend(e, b, price, aty, passes, breaks);
  return bound_of(e, b, price, aty);
}

EngineResult engine_solve(Engine& e, const std::vector<CellState>& status, const EngineStop& stop) {
  size_t n = status.size(), m = rows(e);
  // A large solve takes the engine's numbering whether or not it has a
  // team, so that its sums are the same with one and without.
  bool big = m >= kTuning.engine_team_from;
  Team* t = big ? e.team : nullptr;
  Inner inner(e, big, t != nullptr);
  Box b = box_of(big ? inner_states(e, status) : status, t);
  // Steps: per cell the inverse of its column's weight, per row of its
  // own, shifted between the two by the primal weight.
  std::vector<double> column(n, 0.0), tau(n), sigma(m);
  double sigma3 = 0;  // a triangle's row's step: its entries weigh 3
  if (t) {
    each(t, n, [&](size_t from, size_t to) {
      for (size_t c = from; c < to; ++c)
        for (int32_t k = e.cfirst[c]; k < e.cfirst[c + 1]; ++k) column[c] += std::abs(e.ccoef[size_t(k)]);
    });
  } else {
    for (size_t k = 0; k < e.col.size(); ++k) column[size_t(e.col[k])] += std::abs(e.coef[k]);
  }
  auto set_steps = [&] {
    each(t, n, [&](size_t from, size_t to) {
      for (size_t c = from; c < to; ++c) tau[c] = column[c] > 0 ? kStep / (e.weight * column[c]) : 1.0;
    });
    each(t, m, [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) {
        double w = 0;
        for (int32_t k = e.start[i]; k < e.start[i + 1]; ++k) w += std::abs(e.coef[size_t(k)]);
        sigma[i] = w > 0 ? kStep * e.weight / w : 0.0;
      }
    });
    sigma3 = kStep * e.weight / 3.0;
  };
  set_steps();
  for (size_t c = 0; c < n; ++c) e.x[c] = std::clamp(e.x[c], b.lo[c], b.hi[c]);
  std::vector<double> aty(n), xn(n), xs(n, 0.0), ys(m, 0.0), xa(n), ya(m), atya(n), z;
  std::vector<uint8_t> short_rows;
  transpose_times(e, e.y, aty, t);
  EngineResult res;
  // A pass over the rows and cells, at half a step per triangle's worth of
  // entries and per cell: so timed, the engine's steps last about as long
  // as the search's.
  uint64_t pass = (e.col.size() / 3 + n + 1) / 2;
  res.work = 2 * pass;
  res.price = e.y;
  res.lower = bound_of(e, b, e.y, aty, t);
  double cover = 0;
  double missing = shortfall(e, b, e.x, cover, z, short_rows, t);
  double cost = total_of(e.x, t);
  double kkt0 = std::sqrt(missing + (cost - res.lower) * (cost - res.lower));
  res.upper = cover;
  res.value = e.x;
  std::vector<double> x0 = e.x, y0 = e.y;
  double kprev = kkt0;
  double follow = stop.slow ? kTuning.engine_long_follow : kFollow;
  double artificial = stop.slow ? kTuning.engine_long_restart : kArtificial;
  int32_t since = 0;
  int32_t most = stop.most;
  // Without a budget the bound is done once it can round up no further;
  // with one, its prices decide the cells whose price exceeds the room
  // left below the budget, so the closer the bound is to it the closer
  // it is solved, down to a floor: a bound that meets the budget exactly
  // never passes it.
  auto done = [&] {
    if (res.lower > stop.above) return true;
    if (res.upper >= 1e300) return false;
    double gap = res.upper - res.lower, tolerance = stop.gap * (1 + std::abs(res.lower));
    if (stop.above >= 1e300)
      return gap <= tolerance || (stop.rounded && std::ceil(res.lower - 1e-6) >= std::ceil(res.upper - 1e-6));
    return gap <= std::max(std::min(tolerance, kRoom * (stop.above - res.lower)), kFloor);
  };
  if (done() || m == 0) {
    if (big) res.value = inner.outward(res.value, true);
    return res;
  }
  bool summed = true;  // aty holds the sums of the prices e.y
  for (int32_t it = 1; it <= most; ++it) {
    // The cells step against their prices (each cell first gathers them
    // from the rows, unless the last pass scattered them); then one pass
    // over the rows moves the prices against the extrapolated point (and,
    // on one thread, scatters their sums per cell on the way).
    bool shared = t && sharing(*t), gathers = !summed;
    each(t, n, [&](size_t from, size_t to) {
      if (gathers) gather(e, e.y, aty, from, to);
      for (size_t c = from; c < to; ++c) {
        double v = std::clamp(e.x[c] - tau[c] * (1 - aty[c]), b.lo[c], b.hi[c]);
        xn[c] = 2 * v - e.x[c];
        e.x[c] = v;
        xs[c] += v;
      }
    });
    if (!shared) std::fill(aty.begin(), aty.end(), 0.0);
    each(t, m, [&](size_t from, size_t to) {
      // A triangle's row without the loop over its entries: the same sums,
      // as its coefficients are 1.
      size_t mid = std::clamp(size_t(e.plain), from, to);
      for (size_t i = from; i < mid; ++i) {
        const int32_t* c = &e.col[3 * i];
        double s = xn[size_t(c[0])];
        s += xn[size_t(c[1])];
        s += xn[size_t(c[2])];
        double v = std::max(0.0, e.y[i] + sigma3 * (1.0 - s));
        e.y[i] = v;
        ys[i] += v;
        if (!shared && v != 0) aty[size_t(c[0])] += v, aty[size_t(c[1])] += v, aty[size_t(c[2])] += v;
      }
      for (size_t i = mid; i < to; ++i) {
        int32_t lo = e.start[i], hi = e.start[i + 1];
        double s = 0;
        for (int32_t k = lo; k < hi; ++k) s += e.coef[size_t(k)] * xn[size_t(e.col[size_t(k)])];
        double v = std::max(0.0, e.y[i] + sigma[i] * (e.rhs[i] - s));
        e.y[i] = v;
        ys[i] += v;
        if (!shared && v != 0)
          for (int32_t k = lo; k < hi; ++k) aty[size_t(e.col[size_t(k)])] += e.coef[size_t(k)] * v;
      }
    }, !shared);
    summed = !shared;
    ++since;
    res.iterations = it;
    res.work += pass;
    if (it % kCheck != 0 && it != most) continue;
    res.work += 4 * pass;
    if (!summed) transpose_times(e, e.y, aty, t), summed = true;
    // The current point and the average since the restart: the better
    // bound is kept, and the closer to optimal is the restart candidate.
    each(t, n, [&](size_t from, size_t to) {
      for (size_t c = from; c < to; ++c) xa[c] = xs[c] / since;
    });
    each(t, m, [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) ya[i] = ys[i] / since;
    });
    transpose_times(e, ya, atya, t);
    double lc = bound_of(e, b, e.y, aty, t), la = bound_of(e, b, ya, atya, t);
    if (lc > res.lower) res.lower = lc, res.price = e.y;
    if (la > res.lower) res.lower = la, res.price = ya;
    double uc = 0, ua = 0;
    double mc = shortfall(e, b, e.x, uc, z, short_rows, t), ma = shortfall(e, b, xa, ua, z, short_rows, t);
    res.upper = std::min({res.upper, uc, ua});
    double cost_c = total_of(e.x, t), cost_a = total_of(xa, t);
    double kc = std::sqrt(mc + (cost_c - lc) * (cost_c - lc)), ka = std::sqrt(ma + (cost_a - la) * (cost_a - la));
    bool average = ka < kc;
    double k = std::min(kc, ka);
    res.value = average ? xa : e.x;
    if (done()) break;
    // A bound close below the budget at the first look gets the longer
    // solve: the iterations often carry it past.
    if (it == kCheck && stop.longer > most && stop.above - res.lower < stop.near) most = stop.longer;
    if (k <= kSufficient * kkt0 || (k <= kNecessary * kkt0 && k > kprev) || since >= artificial * it) {
      if (average) {
        e.x = xa;
        e.y = ya;
        aty = atya;
      }
      // The primal weight follows how far each side moved since the
      // last restart.
      double dx = distance(e.x, x0, t), dy = distance(e.y, y0, t);
      if (dx > 1e-10 && dy > 1e-10) {
        e.weight = std::exp(follow * std::log(dy / dx) + (1 - follow) * std::log(e.weight));
        e.weight = std::clamp(e.weight, 1e-3, 1e3);
        set_steps();
      }
      x0 = e.x, y0 = e.y;
      kkt0 = k;
      std::fill(xs.begin(), xs.end(), 0.0);
      std::fill(ys.begin(), ys.end(), 0.0);
      since = 0;
    }
    kprev = k;
  }
  // The best prices settled by the ascent bound at least as closely.
  if (!e.negative && stop.settle > 0) {
    std::vector<double> y = res.price, at(n);
    std::vector<std::pair<double, double>> breaks;
    transpose_times(e, y, at, t);
    ascend(e, b, y, at, stop.settle, breaks);
    double l = bound_of(e, b, y, at, t);
    res.work += (2 + 3 * uint64_t(stop.settle)) * pass;
    if (l > res.lower) res.lower = l, res.price = std::move(y);
  }
  // The next solve starts from the best prices found, not the last ones:
  // a warm start then never begins below the bound just proven.
  e.y = res.price;
  if (big) res.value = inner.outward(res.value, true);
  return res;
}

}  // namespace tri
