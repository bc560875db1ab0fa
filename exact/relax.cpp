// The relaxation's solves through the engine or the library, the rounds
// of cuts, and the bound and the decided cells recomputed here from the
// prices.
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

constexpr double kSlack = kTuning.slack;

int64_t round_up(double v) { return int64_t(std::ceil(v - kSlack)); }

// The bound any non-negative prices give (a Lagrangian relaxation): each
// triangle's price, and each cell at whichever end of its range makes the
// cell's cost less its triangles' prices smallest. With it, the cells
// whose other end would push the bound past the budget.
RelaxBound bound_from_prices(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<Cut>& cuts,
                             const std::vector<CellState>& status, const std::vector<double>& price, int64_t budget,
                             double* exact = nullptr) {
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
  b.exact = total;
  if (exact) *exact = total;
  b.work += tri.size() + status.size();
  for (size_t c = 0; c < status.size(); ++c) {
    if (status[c] != CellState::kOpen) continue;
    double r = reduced[c];
    if (r > 0 && round_up(total + r) > budget) b.keep.push_back(int32_t(c));
    if (r < 0 && round_up(total - r) > budget) b.del.push_back(int32_t(c));
  }
  return b;
}


Relaxation engine_relaxation(int32_t cells, const std::vector<std::array<int32_t, 3>>& tri) {
  Relaxation r;
  r.engine = make_engine(cells);
  const double ones[3] = {1, 1, 1};
  for (const auto& t : tri) add_row(r.engine, t.data(), ones, 3, 1.0);
  r.price.assign(tri.size(), 0.0);
  r.value.assign(size_t(cells), 0.0);
  r.reshaped = true;
  return r;
}

void engine_cuts(Relaxation& r, const std::vector<Cut>& cuts) {
  for (const Cut& cut : cuts) {
    std::vector<double> coef(cut.coef.begin(), cut.coef.end());
    add_row(r.engine, cut.cells.data(), coef.data(), int32_t(cut.cells.size()), double(cut.rhs));
  }
}

RelaxBound engine_bound(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri,
                        const std::vector<CellState>& status, int64_t budget, int32_t iterations, double* exact) {
  EngineStop stop;
  if (budget < INT64_MAX / 2) stop.above = double(budget) + kSlack;
  stop.most = std::min({iterations, r.reshaped ? kTuning.engine_cold : r.warm, r.most});
  // The first solve toward a budget may go on longer where its bound is
  // close below it. The cut rounds' solves are settled by the ascent, and
  // the next solve starts from there; a node's are not: settled prices
  // there cost more than they save.
  bool first = r.patient && budget < INT64_MAX / 2;
  r.patient = r.patient && !first;
  if (first) stop.longer = std::min({iterations, kTuning.engine_patient, r.most}), stop.near = kTuning.patient_near;
  if (budget >= INT64_MAX / 2) stop.settle = kTuning.ascent_passes;
  if (budget >= INT64_MAX / 2 && r.precise) {
    stop.gap = kTuning.precise_gap;
    stop.rounded = false;
    stop.most = std::min({iterations, kTuning.precise_iterations, r.most});
  }
  // A large group with nearly every cell inside it: a long band or a wide
  // region, whose prices settle over many iterations.
  stop.slow = tri.size() >= kTuning.engine_long_from &&
              double(tri.size()) >= kTuning.engine_long_density * double(status.size());
  r.reshaped = false;
  EngineResult e = engine_solve(r.engine, status, stop);
  r.price = std::move(e.price);
  r.value = std::move(e.value);
  RelaxBound b = bound_from_prices(tri, r.cuts, status, r.price, budget, exact);
  b.work += e.work;
  // Where the solves neither bound a node off nor decide a cell (along a
  // long band, whose prices settle slowly), the next ones get fewer
  // iterations, and all of them again once one helps.
  bool helped = b.lower > budget || !b.keep.empty() || !b.del.empty();
  r.warm = helped ? kTuning.engine_warm : std::max(kTuning.engine_least, r.warm / 2);
  return b;
}

#ifdef TRI_HAVE_CLP

// The library is not known to be safe on several threads, even with one
// model each: the exact search's threads take their turns in it.
std::recursive_mutex& library() {
  static std::recursive_mutex m;
  return m;
}

ClpSimplex* model_of(Relaxation& r) { return static_cast<ClpSimplex*>(r.model.get()); }

Relaxation library_relaxation(int32_t cells, const std::vector<std::array<int32_t, 3>>& tri) {
  std::lock_guard<std::recursive_mutex> turn(library());
  std::vector<int> rows, cols;
  rows.reserve(3 * tri.size());
  cols.reserve(3 * tri.size());
  for (size_t t = 0; t < tri.size(); ++t)
    for (int32_t c : tri[t]) rows.push_back(int(t)), cols.push_back(int(c));
  std::vector<double> ones(rows.size(), 1.0);
  CoinPackedMatrix m(true, rows.data(), cols.data(), ones.data(), CoinBigIndex(rows.size()));
  m.setDimensions(int(tri.size()), cells);  // cells in no triangle have columns too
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

RelaxBound library_bound(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri,
                         const std::vector<CellState>& status, int64_t budget, int32_t iterations, double* exact) {
  std::lock_guard<std::recursive_mutex> turn(library());
  ClpSimplex* s = model_of(r);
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
  RelaxBound b = bound_from_prices(tri, r.cuts, status, r.price, budget, exact);
  b.work += uint64_t(s->numberIterations());
  return b;
}

void library_cuts(Relaxation& r, const std::vector<Cut>& cuts) {
  std::lock_guard<std::recursive_mutex> turn(library());
  ClpSimplex* s = model_of(r);
  s->finish(0);
  for (const Cut& cut : cuts) {
    std::vector<double> coef(cut.coef.begin(), cut.coef.end());
    s->addRow(int(cut.cells.size()), cut.cells.data(), coef.data(), double(cut.rhs), COIN_DBL_MAX);
  }
}

void library_keep(Relaxation& r, const std::vector<uint8_t>& keep) {
  std::vector<int> gone;
  for (size_t i = 0; i < keep.size(); ++i)
    if (!keep[i]) gone.push_back(int(i));
  if (gone.empty()) return;
  std::lock_guard<std::recursive_mutex> turn(library());
  ClpSimplex* s = model_of(r);
  s->finish(0);
  s->deleteRows(int(gone.size()), gone.data());
}

#endif

RelaxBound solve(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<CellState>& status,
                 int64_t budget, int32_t iterations, double* exact = nullptr) {
#ifdef TRI_HAVE_CLP
  if (r.model) return library_bound(r, tri, status, budget, iterations, exact);
#endif
  return engine_bound(r, tri, status, budget, iterations, exact);
}

void add_cuts(Relaxation& r, std::vector<Cut>& cuts) {
#ifdef TRI_HAVE_CLP
  if (r.model) library_cuts(r, cuts);
#endif
  if (!r.model) engine_cuts(r, cuts);
  for (Cut& cut : cuts) r.cuts.push_back(std::move(cut));
  r.reshaped = true;
}

// Keeps the rows with keep[i], triangles and cuts alike.
void keep_only(Relaxation& r, const std::vector<uint8_t>& keep) {
#ifdef TRI_HAVE_CLP
  if (r.model) library_keep(r, keep);
#endif
  if (!r.model) keep_rows(r.engine, keep);
  // The rows that go carry no price, so the engine's point stays as close
  // to optimal as it was: its next solve needs only a warm start.
  r.reshaped = r.model != nullptr;
}

// The fewest cells of a colour class of the group (a class is a list, as
// every triangle holds one cell of each), coloured triangle by triangle:
// first those with two corners coloured, whose third is then forced, and
// only when none is left one with a single corner coloured, whose other two
// are free to take either colour. INT64_MAX when two colourings meet in
// conflict. O(cells + triangles).
int64_t smallest_class(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                       const std::vector<int32_t>& list) {
  size_t n = first.size() - 1;
  std::vector<int8_t> colour(n, -1);
  std::vector<int32_t> forced, free;  // triangles met with two corners coloured, or one
  auto used_of = [&](int32_t t) {
    int used = 0;
    for (int32_t u : tri[size_t(t)])
      if (colour[size_t(u)] >= 0) used |= 1 << colour[size_t(u)];
    return used;
  };
  auto paint = [&](int32_t u, int8_t k) {
    colour[size_t(u)] = k;
    for (int32_t j = first[size_t(u)]; j < first[size_t(u) + 1]; ++j) {
      int32_t t = list[size_t(j)];
      int known = 0;
      for (int32_t v : tri[size_t(t)]) known += colour[size_t(v)] >= 0;
      if (known == 2) forced.push_back(t);
      else if (known == 1) free.push_back(t);
    }
  };
  for (size_t c0 = 0; c0 < n; ++c0) {
    if (colour[c0] >= 0) continue;
    paint(int32_t(c0), 0);
    while (!forced.empty() || !free.empty()) {
      int32_t t;
      if (!forced.empty()) t = forced.back(), forced.pop_back();
      else t = free.back(), free.pop_back();
      int used = used_of(t), known = 0;
      for (int32_t v : tri[size_t(t)]) known += colour[size_t(v)] >= 0;
      if (known == 3) {
        if (used != 7) return INT64_MAX;
        continue;
      }
      for (int32_t u : tri[size_t(t)]) {
        if (colour[size_t(u)] >= 0) continue;
        int8_t next = int8_t(used & 1 ? used & 2 ? 2 : 1 : 0);
        used |= 1 << next;
        paint(u, next);
      }
    }
  }
  std::array<int64_t, 3> count{0, 0, 0};
  for (int8_t k : colour) ++count[size_t(k)];
  return std::min({count[0], count[1], count[2]});
}

}  // namespace

void relax_add_cuts(Relaxation& r, std::vector<Cut>& cuts) { add_cuts(r, cuts); }

void relax_drop_cuts(Relaxation& r, size_t tris, size_t keep) {
  if (keep >= r.cuts.size()) return;
  std::vector<uint8_t> rows(tris + r.cuts.size(), 1);
  std::fill(rows.begin() + std::ptrdiff_t(tris + keep), rows.end(), uint8_t(0));
  keep_only(r, rows);
  r.cuts.resize(keep);
  if (r.price.size() > tris + keep) r.price.resize(tris + keep);
}

bool relax_ready() { return true; }

bool relax_library() {
#ifdef TRI_HAVE_CLP
  return true;
#else
  return false;
#endif
}

Relaxation make_relaxation(int32_t cells, const std::vector<std::array<int32_t, 3>>& tri, Solver solver) {
#ifdef TRI_HAVE_CLP
  if (solver == Solver::kLibrary) return library_relaxation(cells, tri);
#endif
  (void)solver;
  return engine_relaxation(cells, tri);
}

RelaxBound relax_bound(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri,
                       const std::vector<CellState>& status, int64_t budget, int32_t iterations) {
  return solve(r, tri, status, budget, iterations);
}

uint64_t relax_strengthen(Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri,
                          const std::vector<int32_t>& first, const std::vector<int32_t>& list, bool precise) {
  r.precise = precise && !r.model;
  std::vector<CellState> open(r.value.size(), CellState::kOpen);
  uint64_t work = 2 * (tri.size() + r.value.size());
  int64_t smallest = smallest_class(tri, first, list);
  double last = -1, start = 0;
  for (int round = 0; round < kTuning.cut_rounds; ++round) {
    double now = 0;
    RelaxBound b = solve(r, tri, open, INT64_MAX, r.model || round == 0 ? kTuning.root_iterations : kTuning.engine_round, &now);
    work += b.work;
    if (round == 0) start = now;
    if (!r.precise) r.lift = std::max(r.lift, now - start);
    // Stop once the cuts no longer lift the bound, or it meets a list.
    if (now < last + kTuning.cut_lift || b.lower >= smallest) break;
    last = now;
    // The engine's fractions are seldom whole: those near 1 are taken as 1,
    // those near 0 raised, so that no step of a walk is free and the walks
    // stay short. A cut the raised fractions violate, the fractions violate
    // too, its coefficients being positive.
    std::vector<double> x = r.value;
    for (double& v : x) v = v < kTuning.engine_whole ? kTuning.engine_whole : v > 1 - kTuning.engine_whole ? 1.0 : v;
    std::vector<Cut> cuts = odd_cycle_cuts(tri, first, list, x, kTuning.cuts_per_round);
    work += 8 * r.value.size();
    if (cuts.empty()) break;
    add_cuts(r, cuts);
  }
  // Most cuts carry no price at the end: they only slow every later solve
  // down, so they go. The bound at the root stays what it is.
  RelaxBound b = solve(r, tri, open, INT64_MAX, kTuning.root_iterations);
  work += b.work;
  r.precise = false;
  std::vector<uint8_t> keep(tri.size() + r.cuts.size(), 1);
  std::vector<Cut> kept;
  size_t priced = tri.size();
  for (size_t k = 0; k < r.cuts.size(); ++k) {
    size_t row = tri.size() + k;
    if (r.price[row] > kSlack) {
      r.price[priced++] = r.price[row];
      kept.push_back(std::move(r.cuts[k]));
    } else {
      keep[row] = 0;
    }
  }
  r.price.resize(priced);
  r.cuts = std::move(kept);
  if (priced < keep.size()) keep_only(r, keep);
  return work;
}

}  // namespace tri

namespace tri {

namespace {

// A cell's share of the Lagrangian at reduced cost r: its cost at the end
// of its range that makes it smallest.
double at_end(CellState st, double r) {
  return st == CellState::kDeleted ? r : st == CellState::kOpen && r < 0 ? r : 0.0;
}

}  // namespace

void hold_prices(const Relaxation& r, const std::vector<std::array<int32_t, 3>>& tri, HeldPrices& h,
                 uint64_t& work) {
  size_t n = r.value.size();
  h.price.assign(r.price.begin(), r.price.begin() + std::ptrdiff_t(tri.size()));
  h.reduced.assign(n, 1.0);
  h.rows = 0;
  for (size_t t = 0; t < tri.size(); ++t) {
    double y = h.price[t] = std::max(0.0, h.price[t]);
    h.rows += y;
    for (int32_t c : tri[t]) h.reduced[size_t(c)] -= y;
  }
  for (size_t k = 0; k < r.cuts.size(); ++k) {
    double y = std::max(0.0, r.price[tri.size() + k]);
    h.rows += y * r.cuts[k].rhs;
    for (size_t i = 0; i < r.cuts[k].cells.size(); ++i)
      h.reduced[size_t(r.cuts[k].cells[i])] -= y * r.cuts[k].coef[i];
    work += r.cuts[k].cells.size();
  }
  work += tri.size() + n;
  if (h.local.size() != n) h.local.assign(n, -1);
  if (h.taken.size() != tri.size()) h.taken.assign(tri.size(), 0);
}

int64_t patch_bound(HeldPrices& h, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                    const std::vector<int32_t>& list, const std::vector<CellState>& status,
                    const std::vector<double>& value, int32_t centre, int radius, int32_t iterations, int64_t budget,
                    uint64_t& work, PatchPrices* out) {
  size_t n = status.size();
  double total = h.rows;
  std::vector<int32_t>& local = h.local;
  std::vector<uint8_t>& taken = h.taken;
  std::vector<int32_t> rows, cells{centre};
  // The patch: the triangles within radius of centre, and their cells.
  local[size_t(centre)] = 0;
  for (size_t i = 0, end = 1, depth = 0; i < cells.size(); ++i) {
    if (i == end) {
      if (++depth == size_t(radius)) break;
      end = cells.size();
    }
    for (int32_t k = first[size_t(cells[i])]; k < first[size_t(cells[i]) + 1]; ++k) {
      int32_t t = list[size_t(k)];
      if (taken[size_t(t)]) continue;
      taken[size_t(t)] = 1;
      rows.push_back(t);
      for (int32_t u : tri[size_t(t)])
        if (local[size_t(u)] < 0) local[size_t(u)] = int32_t(cells.size()), cells.push_back(u);
    }
  }
  // Held outside the patch: the rows' prices and the cells' ends.
  for (int32_t t : rows) total -= h.price[size_t(t)];
  for (size_t c = 0; c < n; ++c)
    if (local[c] < 0) total += at_end(status[c], h.reduced[c]);
  work += n;
  // The patch's costs, boxes and rows in its own numbering.
  size_t m = cells.size();
  std::vector<double> cost(m, 0.0), lo(m), hi(m), x(m), xbar(m), step(m, 0.0), g(m);
  std::vector<std::array<int32_t, 3>> row(rows.size());
  std::vector<double> y(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    int32_t t = rows[i];
    y[i] = h.price[size_t(t)];
    for (size_t j = 0; j < 3; ++j) {
      int32_t u = tri[size_t(t)][j];
      row[i][j] = local[size_t(u)];
      cost[size_t(local[size_t(u)])] += y[i];
      step[size_t(local[size_t(u)])] += 1;
    }
  }
  for (size_t i = 0; i < m; ++i) {
    size_t c = size_t(cells[i]);
    cost[i] += h.reduced[c];
    lo[i] = status[c] == CellState::kDeleted ? 1.0 : 0.0;
    hi[i] = status[c] == CellState::kKept ? 0.0 : 1.0;
    x[i] = std::clamp(c < value.size() ? value[c] : 0.0, lo[i], hi[i]);
    step[i] = step[i] > 0 ? 1.0 / step[i] : 0.0;
  }
  // The patch's Lagrangian at prices y.
  auto inner = [&]() {
    double v = 0;
    for (size_t i = 0; i < m; ++i) g[i] = cost[i];
    for (size_t i = 0; i < row.size(); ++i) {
      v += y[i];
      for (int32_t u : row[i]) g[size_t(u)] -= y[i];
    }
    for (size_t i = 0; i < m; ++i) v += at_end(status[size_t(cells[i])], g[i]);
    return v;
  };
  constexpr double kSlack = kTuning.slack;
  double best = inner();
  double mark = best;
  if (out) out->y = y;
  // Keeps the prices when their bound is the best so far.
  auto look = [&]() {
    double v = inner();
    if (v > best) {
      best = v;
      if (out) out->y = y, work += row.size();
    }
  };
  uint64_t pass = row.size() * 3 + m;
  work += pass;
  // A primal-dual hybrid gradient with a step per cell and per row, the
  // bound looked at every few iterations; any prices it reaches are valid.
  for (int32_t it = 1; it <= iterations && std::ceil(total + best - kSlack) <= double(budget); ++it) {
    for (size_t i = 0; i < m; ++i) g[i] = cost[i];
    for (size_t i = 0; i < row.size(); ++i)
      for (int32_t u : row[i]) g[size_t(u)] -= y[i];
    for (size_t i = 0; i < m; ++i) {
      double v = std::clamp(x[i] - step[i] * g[i], lo[i], hi[i]);
      xbar[i] = 2 * v - x[i];
      x[i] = v;
    }
    for (size_t i = 0; i < row.size(); ++i) {
      const auto& k = row[i];
      y[i] = std::max(0.0, y[i] + (1.0 - xbar[size_t(k[0])] - xbar[size_t(k[1])] - xbar[size_t(k[2])]) / 3.0);
    }
    work += pass;
    if (it % 8 == 0) {
      look();
      work += pass;
      // A patch whose bound has stopped rising is as far as its size goes.
      if (it % 128 == 0) {
        if (best < mark + kTuning.patch_rise) break;
        mark = best;
      }
    }
  }
  look();
  if (out) out->rows = rows, out->cells = cells, out->x = x;
  for (int32_t u : cells) local[size_t(u)] = -1;
  for (int32_t t : rows) taken[size_t(t)] = 0;
  return int64_t(std::ceil(total + best - kSlack));
}

}  // namespace tri

namespace tri {

RelaxPoint point_of(const Relaxation& r) {
  if (r.model) return {};
  return {r.engine.x, r.engine.y, r.engine.weight};
}

void start_from(Relaxation& r, const RelaxPoint& p) {
  if (r.model || p.x.size() != r.engine.x.size() || p.y.size() != r.engine.y.size()) return;
  r.engine.x = p.x;
  r.engine.y = p.y;
  r.engine.weight = p.weight;
}

}  // namespace tri
