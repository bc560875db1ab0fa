// The relaxation's solvers compared on the largest group of each instance
// given: the root's bound with its rounds of cuts, its time and work, then
// a dive of a hundred nodes, each deleting the most fractional open cell
// and solving again from the last point, as the search does. One line per
// instance and solver. O(the solves).
//
//   relax_bench [--dive N] FILE...
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "exact/relax.h"

using namespace tri;

namespace {

// Cell c lies in the triangles list[first[c]] up to but not including list[first[c + 1]], so first
// has cells + 1 entries. Triangles {0, 1, 2} and {1, 2, 3} give first = 0, 1, 3, 5, 6 and list =
// 0, 0, 1, 0, 1, 1.
struct Group {
  std::vector<std::array<int32_t, 3>> tri;
  std::vector<int32_t> first, list;
  int32_t cells = 0;
};

// Union-find lookup with path halving: each step hangs a from its grandparent, which shortens
// later lookups and leaves the roots unchanged.
int32_t root_of(std::vector<int32_t>& up, int32_t a) {
  while (up[size_t(a)] != a) a = up[size_t(a)] = up[size_t(up[size_t(a)])];
  return a;
}

// The largest group of triangles of the instance, its cells numbered
// from 0.
Group largest_group(const char* path) {
  std::ifstream in(path);
  // cost and gamma are read only to move the stream on to the coordinates.
  long n = 0, cost = 0;
  double gamma = 0;
  in >> n >> cost >> gamma;
  std::map<std::pair<int, int>, int32_t> id;
  for (long i = 0; i < n; ++i) {
    int x, y;
    in >> x >> y;
    // A repeated cell leaves the map as it was, so the numbers stay dense from 0.
    id.emplace(std::make_pair(x, y), int32_t(id.size()));
  }
  auto at = [&](int x, int y) {
    auto it = id.find({x, y});
    return it == id.end() ? -1 : it->second;
  };
  std::vector<std::array<int32_t, 3>> all;
  // Each triangle is found once, from its corner cell: first the one reaching to x - 1 and y - 1,
  // then the one reaching to x + 1 and y + 1.
  for (const auto& [p, a] : id) {
    int32_t b = at(p.first - 1, p.second), c = at(p.first, p.second - 1);
    if (b >= 0 && c >= 0) all.push_back({a, b, c});
    b = at(p.first + 1, p.second), c = at(p.first, p.second + 1);
    if (b >= 0 && c >= 0) all.push_back({a, b, c});
  }
  std::vector<int32_t> up(id.size());
  std::iota(up.begin(), up.end(), 0);
  // Triangles that share a cell end up under one root, and so in one group.
  for (const auto& t : all) up[size_t(root_of(up, t[1]))] = root_of(up, t[0]), up[size_t(root_of(up, t[2]))] = root_of(up, t[0]);
  std::vector<int32_t> count(id.size(), 0);
  for (const auto& t : all) ++count[size_t(root_of(up, t[0]))];
  // Groups are ranked by triangles, not cells; on a tie the lowest root wins. Without triangles
  // the group stays empty.
  int32_t best = int32_t(std::max_element(count.begin(), count.end()) - count.begin());
  Group g;
  std::vector<int32_t> local(id.size(), -1);
  for (const auto& t : all) {
    if (root_of(up, t[0]) != best) continue;
    std::array<int32_t, 3> u;
    for (int k = 0; k < 3; ++k) {
      // A cell gets its number when a triangle of the group first names it, so cells in no
      // triangle get none.
      int32_t& l = local[size_t(t[size_t(k)])];
      if (l < 0) l = g.cells++;
      u[size_t(k)] = l;
    }
    g.tri.push_back(u);
  }
  std::vector<std::vector<int32_t>> of(size_t(g.cells));
  for (size_t t = 0; t < g.tri.size(); ++t)
    for (int32_t c : g.tri[t]) of[size_t(c)].push_back(int32_t(t));
  g.first.push_back(0);
  for (const auto& ts : of) {
    g.list.insert(g.list.end(), ts.begin(), ts.end());
    g.first.push_back(int32_t(g.list.size()));
  }
  return g;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void run(const char* path, const Group& g, Solver solver, int dive) {
  auto t0 = std::chrono::steady_clock::now();
  Relaxation r = make_relaxation(g.cells, g.tri, solver);
  std::vector<CellState> open(size_t(g.cells), CellState::kOpen);
  // The bound before any cuts, kept apart so that the output shows what the cuts gain.
  RelaxBound plain = relax_bound(r, g.tri, open, INT64_MAX, 1 << 22);
  uint64_t work = plain.work + relax_strengthen(r, g.tri, g.first, g.list);
  RelaxBound root = relax_bound(r, g.tri, open, INT64_MAX, 1 << 22);
  work += root.work;
  double root_time = seconds_since(t0);
  // The dive: each node deletes the most fractional open cell.
  auto t1 = std::chrono::steady_clock::now();
  // Deletions pile up here from node to node and are never undone, so the dive is one path down.
  std::vector<CellState> status = open;
  uint64_t dive_work = 0;
  int nodes = 0, fixed = 0;
  int64_t last = root.lower;
  for (; nodes < dive; ++nodes) {
    int32_t pick = -1;
    double far = 1e-6;
    for (int32_t c = 0; c < g.cells; ++c) {
      // Distance to the nearer of 0 and 1: 0.5 gives 0.5, while 0.9 gives about 0.1. Values within
      // 1e-6 of either count as whole.
      double f = std::min(r.value[size_t(c)], 1 - r.value[size_t(c)]);
      if (status[size_t(c)] == CellState::kOpen && f > far) far = f, pick = c;
    }
    // With no fractional open cell left the dive ends early, and nodes holds the solves done.
    if (pick < 0) break;
    status[size_t(pick)] = CellState::kDeleted;
    RelaxBound b = relax_bound(r, g.tri, status, root.lower, 1 << 20);
    dive_work += b.work;
    // The decided cells are only counted, not written to status, so a later node may count the
    // same cell again.
    fixed += int(b.keep.size() + b.del.size());
    last = b.lower;
  }
  double dive_time = seconds_since(t1);
  std::printf("%-22s %-7s cells %6d tri %6zu | plain %7lld root %7lld cuts %5zu %8.3f s work %11llu | dive %3d nodes "
              "%8.3f s work %11llu decided %6d last %7lld\n",
              path, solver == Solver::kEngine ? "engine" : "library", g.cells, g.tri.size(), (long long)plain.lower,
              (long long)root.lower, r.cuts.size(), root_time, (unsigned long long)work, nodes, dive_time,
              (unsigned long long)dive_work, fixed, (long long)last);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int dive = 100;
  for (int i = 1; i < argc; ++i) {
    // The option applies to the files named after it.
    if (std::strcmp(argv[i], "--dive") == 0 && i + 1 < argc) {
      dive = std::atoi(argv[++i]);
      continue;
    }
    Group g = largest_group(argv[i]);
    const char* name = std::strrchr(argv[i], '/') ? std::strrchr(argv[i], '/') + 1 : argv[i];
    run(name, g, Solver::kEngine, dive);
    // Both solvers get the same group, so their lines compare directly.
    if (relax_library()) run(name, g, Solver::kLibrary, dive);
  }
  return 0;
}
