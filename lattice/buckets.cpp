/*
 * Groups a cell list's positions by bucket with a parallel counting sort, then sets the bitmap
 * from the groups. make_set_in_order leaves a strided set's words empty when the list is
 * scattered, and set_and_buckets takes that as its cue to group. Ranking comes last because it
 * counts the finished words.
 */
#include "lattice/buckets.h"

#include <algorithm>

#include "lattice/parts.h"

namespace tri {

Buckets bucket_positions(const CellSet& s, const std::vector<Cell>& cells, unsigned threads) {
  Buckets g;
  // A grid of exactly 65536 bits gives two buckets, the second empty.
  const size_t n = cells.size(), buckets = (s.grid >> kBucketShift) + 1;
  const size_t parts = parts_for(n, threads);
  // Per part and bucket: how many, then where the part's next one goes.
  std::vector<size_t> at(parts * buckets, 0);
  size_t* count = at.data();
  const Cell* list = cells.data();
  auto range = [n, parts](size_t p, size_t& from, size_t& to) { from = n * p / parts, to = n * (p + 1) / parts; };
  in_parts(parts, threads, [&s, count, list, buckets, range](size_t p, size_t) {
    size_t from, to;
    range(p, from, to);
    size_t* c = count + p * buckets;
    for (size_t i = from; i < to; ++i) ++c[bit_index(s, list[i]) >> kBucketShift];
  });
  g.first.assign(buckets + 1, 0);
  size_t total = 0;
  // Taking the parts in order within each bucket keeps positions ascending: if two parts count 3
  // and 2 in bucket 0, they start at 0 and 3, and bucket 1 at 5.
  for (size_t k = 0; k < buckets; ++k) {
    g.first[k] = total;
    for (size_t p = 0; p < parts; ++p) {
      size_t c = count[p * buckets + k];
      count[p * buckets + k] = total;
      total += c;
    }
  }
  g.first[buckets] = total;
  g.pos.resize(n);
  g.low.resize(n);
  uint32_t* pos = g.pos.data();
  uint16_t* low = g.low.data();
  in_parts(parts, threads, [&s, count, list, buckets, range, pos, low](size_t p, size_t) {
    size_t from, to;
    range(p, from, to);
    size_t* c = count + p * buckets;
    for (size_t i = from; i < to; ++i) {
      // Bit 70000 goes to bucket 1 with low part 4464.
      size_t b = bit_index(s, list[i]), j = c[b >> kBucketShift]++;
      pos[j] = uint32_t(i), low[j] = uint16_t(b);
    }
  });
  return g;
}

CellSet set_and_buckets(const std::vector<Cell>& cells, unsigned threads, Buckets& g) {
  g = Buckets{};
  CellSet s = make_set_in_order(cells, threads);
  if (!strided(s) || !s.words.empty()) return s;  // a table, or a list in order: built in full
  g = bucket_positions(s, cells, threads);
  s.words.assign((s.grid + 63) / 64, 0);
  uint64_t* words = s.words.data();
  // A bucket spans 1024 whole words, so threads on different buckets share no word and a plain OR
  // is enough.
  in_parts(bucket_count(g), threads, [&g, words](size_t from, size_t to) {
    each_in_buckets(g, from, to, [words](size_t, size_t b) { words[b >> 6] |= uint64_t{1} << (b & 63); });
  });
  return s;
}

Placed place_cells(const std::vector<Cell>& cells, unsigned threads) {
  Placed p;
  Buckets g;
  p.set = set_and_buckets(cells, threads, g);
  p.members = size_t(rank_cells(p.set));
  if (!g.first.empty()) p.groups = std::make_shared<const Buckets>(std::move(g));
  return p;
}

}  // namespace tri
