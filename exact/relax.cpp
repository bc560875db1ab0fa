// The relaxation's solves through the library, and the bound and the
// decided cells recomputed here from its prices.
#include "exact/relax.h"

#include <algorithm>
#include <cmath>

#include "exact/tuning.h"

#ifdef TRI_HAVE_CLP
#include <mutex>

#include <coin/ClpSimplex.hpp>
#include <coin/CoinPackedMatrix.hpp>
#endif

namespace tri {

namespace {

int64_t round_up(double v) { return int64_t(std::ceil(v - kTuning.slack)); }

// The bound any non-negative prices give (a Lagrangian relaxation): each
// triangle's price, and each cell at whichever end of its range makes the
// cell's cost less its triangles' prices smallest. With it, the cells
// whose other end would push the bound past the budget.
RelaxBound bound_from_prices(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<Cut>& cuts,
                             const std::vector<CellState>& status, const std::vector<double>& price, int64_t budget) {
  RelaxBound b;
  std::vector<double> reduced(status.size(), 1.0);
  double total = 0;
  for (size_t t = 0; t < tri.size(); ++t) {
    double y = std::max(0.0, price[t]);
    total += y;
    for (int32_t c : tri[t]) reduced[size_t(c)] -= y;
  }
  for (size_t k = 0; k < cuts.size(); ++k) {
    double y = std::max(0.0, price[tri.size() + k]);
    total += y * cuts[k].rhs;
    for (size_t i = 0; i < cuts[k].cells.size(); ++i) reduced[size_t(cuts[k].cells[i])] -= y * cuts[k].coef[i];
    b.work += cuts[k].cells.size();
  }
  for (size_t c = 0; c < status.size(); ++c) {
    double r = reduced[c];
    if (status[c] == CellState::kDeleted || (status[c] == CellState::kOpen && r < 0)) total += r;
  }
  b.lower = round_up(total);
  b.work += tri.size() + status.size();
  for (size_t c = 0; c < status.size(); ++c) {
    if (status[c] != CellState::kOpen) continue;
    double r = reduced[c];
    if (r > 0 && round_up(total + r) > budget) b.keep.push_back(int32_t(c));
    if (r < 0 && round_up(total - r) > budget) b.del.push_back(int32_t(c));
  }
  return b;
}

}  // namespace

#ifdef TRI_HAVE_CLP

bool relax_ready() { return true; }

// The library is not known to be safe on several threads, even with one
// model each: the exact search's threads take their turns in it.
static std::recursive_mutex& library() {
  static std::recursive_mutex m;
  return m;
}

Relaxation make_relaxation(int32_t cells, const std::vector<std::array<int32_t, 3>>& tri) {
  std::lock_guard<std::recursive_mutex> turn(library());
  std::vector<int> rows, cols;
  rows.reserve(3 * tri.size());
  cols.reserve(3 * tri.size());
  for (size_t t = 0; t < tri.size(); ++t)
    for (int32_t c : tri[t]) rows.push_back(int(t)), cols.push_back(int(c));
  std::vector<double> ones(rows.size(), 1.0);
  CoinPackedMatrix m(true, rows.data(), cols.data(), ones.data(), CoinBigIndex(rows.size()));
  std::vector<double> lo(size_t(cells), 0.0), up(size_t(cells), 1.0), cost(size_t(cells), 1.0);
  std::vector<double> row_lo(tri.size(), 1.0), row_up(tri.size(), COIN_DBL_MAX);
  auto* s = new ClpSimplex;
  s->setLogLevel(0);
  s->loadProblem(m, lo.data(), up.data(), cost.data(), row_lo.data(), row_up.data());
  Relaxation r;
  r.model = std::shared_ptr<void>(s, [](void* p) {
    std::lock_guard<std::recursive_mutex> hold(library());
    delete static_cast<ClpSimplex*>(p);
  });
  r.price.assign(tri.size(), 0.0);
  r.value.assign(size_t(cells), 0.0);
  return r;
}

RelaxBound relax_bound(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri,
                       const std::vector<CellState>& status, int64_t budget, int32_t iterations) {
  std::lock_guard<std::recursive_mutex> turn(library());
  auto* s = static_cast<ClpSimplex*>(r.model.get());
  for (size_t c = 0; c < status.size(); ++c)
    s->setColumnBounds(int(c), status[c] == CellState::kDeleted ? 1.0 : 0.0, status[c] == CellState::kKept ? 0.0 : 1.0);
  s->setMaximumIterations(iterations);
  // The factorization and work areas are kept between solves, but set up
  // afresh once rows were added.
  s->dual(0, r.reshaped ? 1 : 7);
  r.reshaped = false;
  const double* y = s->dualRowSolution();
  r.price.assign(y, y + tri.size() + r.cuts.size());
  const double* x = s->primalColumnSolution();
  r.value.assign(x, x + status.size());
  RelaxBound b = bound_from_prices(tri, r.cuts, status, r.price, budget);
  b.work += uint64_t(s->numberIterations());
  return b;
}

uint64_t relax_strengthen(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri,
                          const std::vector<int32_t>& first, const std::vector<int32_t>& list) {
  std::lock_guard<std::recursive_mutex> turn(library());
  auto* s = static_cast<ClpSimplex*>(r.model.get());
  std::vector<CellState> open(r.value.size(), CellState::kOpen);
  uint64_t work = 0;
  double last = -1;
  for (int round = 0; round < kTuning.cut_rounds; ++round) {
    RelaxBound b = relax_bound(r, tri, open, INT64_MAX, kTuning.root_iterations);
    work += b.work;
    // Stop once the cuts no longer lift the bound.
    double now = s->objectiveValue();
    if (now < last + kTuning.cut_lift) break;
    last = now;
    std::vector<Cut> cuts = odd_cycle_cuts(tri, first, list, r.value, kTuning.cuts_per_round);
    work += 8 * r.value.size();
    if (cuts.empty()) break;
    s->finish(0);
    for (Cut& cut : cuts) {
      std::vector<double> coef(cut.coef.begin(), cut.coef.end());
      s->addRow(int(cut.cells.size()), cut.cells.data(), coef.data(), double(cut.rhs), COIN_DBL_MAX);
      r.cuts.push_back(std::move(cut));
    }
    r.reshaped = true;
  }
  // Most cuts carry no price at the end: they only slow every later solve
  // down, so they go. The bound at the root stays what it is.
  RelaxBound b = relax_bound(r, tri, open, INT64_MAX, kTuning.root_iterations);
  work += b.work;
  std::vector<int> gone;
  std::vector<Cut> kept;
  size_t priced = tri.size();
  for (size_t k = 0; k < r.cuts.size(); ++k) {
    size_t row = tri.size() + k;
    if (r.price[row] > 0) {
      r.price[priced++] = r.price[row];
      kept.push_back(std::move(r.cuts[k]));
    } else {
      gone.push_back(int(row));
    }
  }
  r.price.resize(priced);
  r.cuts = std::move(kept);
  if (!gone.empty()) {
    s->finish(0);
    s->deleteRows(int(gone.size()), gone.data());
    r.reshaped = true;
  }
  return work;
}

#else

bool relax_ready() { return false; }

Relaxation make_relaxation(int32_t cells, const std::vector<std::array<int32_t, 3>>& tri) {
  Relaxation r;
  r.price.assign(tri.size(), 0.0);
  r.value.assign(size_t(cells), 0.0);
  return r;
}

// Without the library the prices stay at zero: the bound counts the
// deleted cells and decides nothing.
RelaxBound relax_bound(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri,
                       const std::vector<CellState>& status, int64_t budget, int32_t) {
  return bound_from_prices(tri, r.cuts, status, r.price, budget);
}

uint64_t relax_strengthen(Relaxation&, const std::vector<std::array<int32_t, 3>>&, const std::vector<int32_t>&,
                          const std::vector<int32_t>&) {
  return 0;
}

#endif

}  // namespace tri
