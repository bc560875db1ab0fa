// The room a question's prices leave (exact/slack.h): its start from the
// relaxation's prices, and the cells it forces at a node.
#include "exact/slack.h"

#include <algorithm>
#include <cmath>

#include "exact/internal.h"

namespace tri::exact {

namespace {

// Room in units of 2^-36: prices of a few units and rooms of thousands
// stay far inside 63 bits, and a unit is far below the solver's slack.
constexpr double kScale = 68719476736.0;

// A spend rounded down: the fixed-point sums never exceed the true ones.
int64_t spend(double v) { return v > 0 ? int64_t(std::floor(v * kScale)) : 0; }

}  // namespace

bool slack_start(const Search& s, Slack& k, const std::vector<double>& price, const std::vector<double>& reduced,
                 double rows) {
  const Group& g = *s.g;
  size_t n = g.pos.size();
  double total = rows;
  k.price.assign(g.tri.size(), 0);
  for (size_t t = 0; t < g.tri.size(); ++t) k.price[t] = spend(price[t]);
  k.del.assign(n, 0);
  k.keep.assign(n, 0);
  k.cells.clear();
  for (size_t c = 0; c < n; ++c) {
    double v = reduced[c];
    if (s.status[c] == kDeleted || (s.status[c] == kOpen && v < 0)) total += v;
    if (s.status[c] != kOpen) continue;
    k.del[c] = spend(v);
    k.keep[c] = spend(-v);
    if (k.del[c] > 0 || k.keep[c] > 0) k.cells.push_back(int32_t(c));
  }
  auto most = [&](int32_t c) { return std::max(k.del[size_t(c)], k.keep[size_t(c)]); };
  std::stable_sort(k.cells.begin(), k.cells.end(), [&](int32_t a, int32_t b) { return most(a) > most(b); });
  k.tris.clear();
  k.used = 0;
  for (size_t t = 0; t < g.tri.size(); ++t) {
    if (k.price[t] == 0) continue;
    k.tris.push_back(int32_t(t));
    if (s.hit[t] > 1) k.used += k.price[t] * (s.hit[t] - 1);
  }
  std::stable_sort(k.tris.begin(), k.tris.end(),
                   [&](int32_t a, int32_t b) { return k.price[size_t(a)] > k.price[size_t(b)]; });
  // The room rounded up past the solver's slack, which covers the error
  // of the sums above.
  double room = double(s.budget) - total + kTuning.slack;
  if (room < 0) return false;
  k.room = int64_t(std::ceil(room * kScale));
  return k.used <= k.room;
}

bool slack_of_relaxation(const Search& s, Slack& k) {
  const Group& g = *s.g;
  const Relaxation& r = *s.relax;
  std::vector<double> price(g.tri.size()), reduced(g.pos.size(), 1.0);
  double rows = 0;
  for (size_t t = 0; t < g.tri.size(); ++t) {
    double y = price[t] = std::max(0.0, r.price[t]);
    rows += y;
    for (int32_t c : g.tri[t]) reduced[size_t(c)] -= y;
  }
  for (size_t j = 0; j < r.cuts.size(); ++j) {
    double y = std::max(0.0, r.price[g.tri.size() + j]);
    rows += y * r.cuts[j].rhs;
    for (size_t i = 0; i < r.cuts[j].cells.size(); ++i) reduced[size_t(r.cuts[j].cells[i])] -= y * r.cuts[j].coef[i];
  }
  return slack_start(s, k, price, reduced, rows);
}

bool slack_of_patch(const Search& s, Slack& k, const PatchPrices& p) {
  const Group& g = *s.g;
  std::vector<double> price = s.held.price, reduced = s.held.reduced;
  double rows = s.held.rows;
  for (size_t i = 0; i < p.rows.size(); ++i) {
    size_t t = size_t(p.rows[i]);
    double d = p.y[i] - price[t];
    price[t] = p.y[i];
    rows += d;
    for (int32_t c : g.tri[t]) reduced[size_t(c)] -= d;
  }
  return slack_start(s, k, price, reduced, rows);
}

bool slack_fix(Search& s) {
  const Group& g = *s.g;
  Slack& k = *s.slack;
  for (bool more = true; more;) {
    more = false;
    size_t before = s.trail.size();
    for (int32_t c : k.cells) {
      int64_t left = k.room - k.used;
      if (std::max(k.del[size_t(c)], k.keep[size_t(c)]) <= left) break;
      ++s.steps;
      if (s.status[size_t(c)] != kOpen) continue;
      if (!assign(s, c, k.del[size_t(c)] > left ? kKept : kDeleted)) return false;
    }
    for (int32_t t : k.tris) {
      if (k.price[size_t(t)] <= k.room - k.used) break;
      ++s.steps;
      if (s.hit[size_t(t)] != 1) continue;
      for (int32_t u : g.tri[size_t(t)])
        if (s.status[size_t(u)] == kOpen && !assign(s, u, kKept)) return false;
    }
    more = s.trail.size() > before;
  }
  return true;
}

}  // namespace tri::exact
