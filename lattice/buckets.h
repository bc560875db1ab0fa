// A list's positions grouped by where their cells lie in a strided set, so
// that a pass over a list in scattered order can read and write per-slot
// arrays one small range at a time, in memory order, instead of anywhere
// at every step. A bucket is a run of 2^16 bits of the set; within one the
// positions ascend, and each keeps the low bits of its cell's bit, so the
// cells are not read again.
//
// Cost: two passes over the list on the threads (count, then place), each
// cell's bit found by arithmetic alone; 6 bytes a position, and 8 bytes a
// bucket for each thread. A Placed copied for a second user costs its
// set's bits again, not its groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lattice/cell.h"
#include "lattice/cellset.h"
#include "lattice/pages.h"

namespace tri {

inline constexpr int kBucketShift = 16;

struct Buckets {
  raw_vector<uint32_t> pos;   // the positions, bucket after bucket
  raw_vector<uint16_t> low;   // the low 16 bits of each one's bit
  std::vector<size_t> first;  // bucket k: entries first[k] .. first[k + 1] - 1
};

// The buckets of the cells, every one a member of the strided set s.
Buckets bucket_positions(const CellSet& s, const std::vector<Cell>& cells, unsigned threads);

inline size_t bucket_count(const Buckets& g) { return g.first.size() - 1; }

// make_set(cells, threads), and when the set is strided and the list
// scattered also the list's buckets in g, from which the set's bits are
// then set group by group instead of anywhere (g stays empty otherwise).
CellSet set_and_buckets(const std::vector<Cell>& cells, unsigned threads, Buckets& g);

// A list's ranked set and, for a scattered list in a strided set, its
// positions grouped by place (null otherwise): the preparation that
// strategies run on one list can share. The groups are only read, and
// freed by the last holder to let go.
struct Placed {
  CellSet set;
  size_t members = 0;  // rank_cells(set)
  std::shared_ptr<const Buckets> groups;
};

// set_and_buckets, ranked.
Placed place_cells(const std::vector<Cell>& cells, unsigned threads);

// Calls f(position, bit) for the entries of buckets from..to-1 in order.
template <class F>
void each_in_buckets(const Buckets& g, size_t from, size_t to, F&& f) {
  const uint32_t* pos = g.pos.data();
  const uint16_t* low = g.low.data();
  for (size_t k = from; k < to; ++k) {
    size_t high = k << kBucketShift;
    for (size_t j = g.first[k]; j < g.first[k + 1]; ++j) f(size_t(pos[j]), high | low[j]);
  }
}

}  // namespace tri
