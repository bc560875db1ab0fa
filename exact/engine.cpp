// The primal-dual iterations, their restarts and the bounds read off them.
#include "exact/engine.h"

#include <algorithm>
#include <cmath>

namespace tri {

namespace {

constexpr int32_t kCheck = 32;      // iterations between looks at the bound and the restarts
constexpr double kStep = 0.95;      // of the largest steps that converge
constexpr double kRoom = 0.05;      // of the room below the budget, the gap a solve with one stops at
constexpr double kFloor = 1e-3;     // and the least gap it asks for
constexpr double kSufficient = 0.2, kNecessary = 0.8, kArtificial = 0.36;

size_t rows(const Engine& e) { return e.start.size() - 1; }

// The range of each cell in the states given.
struct Box {
  std::vector<double> lo, hi;
};

Box box_of(const std::vector<CellState>& status) {
  Box b;
  b.lo.resize(status.size());
  b.hi.resize(status.size());
  for (size_t c = 0; c < status.size(); ++c) {
    b.lo[c] = status[c] == CellState::kDeleted ? 1.0 : 0.0;
    b.hi[c] = status[c] == CellState::kKept ? 0.0 : 1.0;
  }
  return b;
}

void transpose_times(const Engine& e, const std::vector<double>& y, std::vector<double>& out) {
  std::fill(out.begin(), out.end(), 0.0);
  for (size_t i = 0; i < rows(e); ++i) {
    double v = y[i];
    if (v == 0) continue;
    for (int32_t k = e.start[i]; k < e.start[i + 1]; ++k) out[size_t(e.col[size_t(k)])] += e.coef[size_t(k)] * v;
  }
}

double row_times(const Engine& e, size_t i, const std::vector<double>& x) {
  double s = 0;
  for (int32_t k = e.start[i]; k < e.start[i + 1]; ++k) s += e.coef[size_t(k)] * x[size_t(e.col[size_t(k)])];
  return s;
}

// The Lagrangian bound of y, whose rows' prices per cell are aty.
double bound_of(const Engine& e, const Box& b, const std::vector<double>& y, const std::vector<double>& aty) {
  double total = 0;
  for (size_t i = 0; i < rows(e); ++i) total += e.rhs[i] * y[i];
  for (size_t c = 0; c < aty.size(); ++c) {
    double r = 1 - aty[c];
    total += r < 0 ? b.hi[c] * r : b.lo[c] * r;
  }
  return total;
}

// How far x falls short of the rows, squared; and the cost of a cover
// made from it by raising the free cells of each row still short, largest
// first (infinite when a row has no free cell left to raise).
double shortfall(const Engine& e, const Box& b, const std::vector<double>& x, double& cover,
                 std::vector<double>& z) {
  z = x;
  double missing = 0;
  for (size_t i = 0; i < rows(e); ++i) {
    double d = e.rhs[i] - row_times(e, i, x);
    if (d > 0) missing += d * d;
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
  if (cover < 1e300) {
    cover = 0;
    for (double v : z) cover += v;
  }
  return missing;
}

double distance(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s);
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
}

void keep_rows(Engine& e, const std::vector<uint8_t>& keep) {
  Engine k;
  k.x = std::move(e.x);
  k.weight = e.weight;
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

EngineResult engine_solve(Engine& e, const std::vector<CellState>& status, const EngineStop& stop) {
  size_t n = status.size(), m = rows(e);
  Box b = box_of(status);
  // Steps: per cell the inverse of its column's weight, per row of its
  // own, shifted between the two by the primal weight.
  std::vector<double> column(n, 0.0), tau(n), sigma(m);
  for (size_t k = 0; k < e.col.size(); ++k) column[size_t(e.col[k])] += std::abs(e.coef[k]);
  auto set_steps = [&] {
    for (size_t c = 0; c < n; ++c) tau[c] = column[c] > 0 ? kStep / (e.weight * column[c]) : 1.0;
    for (size_t i = 0; i < m; ++i) {
      double w = 0;
      for (int32_t k = e.start[i]; k < e.start[i + 1]; ++k) w += std::abs(e.coef[size_t(k)]);
      sigma[i] = w > 0 ? kStep * e.weight / w : 0.0;
    }
  };
  set_steps();
  for (size_t c = 0; c < n; ++c) e.x[c] = std::clamp(e.x[c], b.lo[c], b.hi[c]);
  std::vector<double> aty(n), xn(n), xs(n, 0.0), ys(m, 0.0), xa(n), ya(m), atya(n), z;
  transpose_times(e, e.y, aty);
  EngineResult res;
  // A pass over the rows and cells, at half a step per triangle's worth of
  // entries and per cell: so timed, the engine's steps last about as long
  // as the search's.
  uint64_t pass = (e.col.size() / 3 + n + 1) / 2;
  res.work = 2 * pass;
  res.price = e.y;
  res.lower = bound_of(e, b, e.y, aty);
  double cover = 0, cost = 0;
  double missing = shortfall(e, b, e.x, cover, z);
  for (double v : e.x) cost += v;
  double kkt0 = std::sqrt(missing + (cost - res.lower) * (cost - res.lower));
  res.upper = cover;
  res.value = e.x;
  std::vector<double> x0 = e.x, y0 = e.y;
  double kprev = kkt0;
  int32_t since = 0;
  // Without a budget the bound is done once it can round up no further;
  // with one, its prices decide the cells whose price exceeds the room
  // left below the budget, so the closer the bound is to it the closer
  // it is solved.
  // it is solved, down to a floor: a bound that meets the budget exactly
  // never passes it.
  auto done = [&] {
    if (res.lower > stop.above) return true;
    if (res.upper >= 1e300) return false;
    double gap = res.upper - res.lower, tolerance = stop.gap * (1 + std::abs(res.lower));
    if (stop.above >= 1e300) return gap <= tolerance || std::ceil(res.lower - 1e-6) >= std::ceil(res.upper - 1e-6);
    return gap <= std::max(std::min(tolerance, kRoom * (stop.above - res.lower)), kFloor);
  };
  if (done() || m == 0) return res;
  for (int32_t it = 1; it <= stop.most; ++it) {
    // One pass over the rows moves the prices against the extrapolated
    // point and gathers the new prices' sums per cell.
    for (size_t c = 0; c < n; ++c) {
      double v = std::clamp(e.x[c] - tau[c] * (1 - aty[c]), b.lo[c], b.hi[c]);
      xn[c] = 2 * v - e.x[c];
      e.x[c] = v;
    }
    std::fill(aty.begin(), aty.end(), 0.0);
    for (size_t i = 0; i < m; ++i) {
      int32_t from = e.start[i], to = e.start[i + 1];
      double s = 0;
      for (int32_t k = from; k < to; ++k) s += e.coef[size_t(k)] * xn[size_t(e.col[size_t(k)])];
      double v = std::max(0.0, e.y[i] + sigma[i] * (e.rhs[i] - s));
      e.y[i] = v;
      if (v != 0)
        for (int32_t k = from; k < to; ++k) aty[size_t(e.col[size_t(k)])] += e.coef[size_t(k)] * v;
    }
    for (size_t c = 0; c < n; ++c) xs[c] += e.x[c];
    for (size_t i = 0; i < m; ++i) ys[i] += e.y[i];
    ++since;
    res.iterations = it;
    res.work += pass;
    if (it % kCheck != 0 && it != stop.most) continue;
    res.work += 4 * pass;
    // The current point and the average since the restart: the better
    // bound is kept, and the closer to optimal is the restart candidate.
    for (size_t c = 0; c < n; ++c) xa[c] = xs[c] / since;
    for (size_t i = 0; i < m; ++i) ya[i] = ys[i] / since;
    transpose_times(e, ya, atya);
    double lc = bound_of(e, b, e.y, aty), la = bound_of(e, b, ya, atya);
    if (lc > res.lower) res.lower = lc, res.price = e.y;
    if (la > res.lower) res.lower = la, res.price = ya;
    double uc = 0, ua = 0;
    double mc = shortfall(e, b, e.x, uc, z), ma = shortfall(e, b, xa, ua, z);
    res.upper = std::min({res.upper, uc, ua});
    double cost_c = 0, cost_a = 0;
    for (size_t c = 0; c < n; ++c) cost_c += e.x[c], cost_a += xa[c];
    double kc = std::sqrt(mc + (cost_c - lc) * (cost_c - lc)), ka = std::sqrt(ma + (cost_a - la) * (cost_a - la));
    bool average = ka < kc;
    double k = std::min(kc, ka);
    res.value = average ? xa : e.x;
    if (done()) break;
    if (k <= kSufficient * kkt0 || (k <= kNecessary * kkt0 && k > kprev) || since >= kArtificial * it) {
      if (average) {
        e.x = xa;
        e.y = ya;
        aty = atya;
      }
      // The primal weight follows how far each side moved since the
      // last restart.
      double dx = distance(e.x, x0), dy = distance(e.y, y0);
      if (dx > 1e-10 && dy > 1e-10) {
        e.weight = std::exp(0.5 * std::log(dy / dx) + 0.5 * std::log(e.weight));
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
  // The next solve starts from the best prices found, not the last ones:
  // a warm start then never begins below the bound just proven.
  e.y = res.price;
  return res;
}

}  // namespace tri
