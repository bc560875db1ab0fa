#include "cover/cover.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "lattice/buckets.h"
#include "lattice/parts.h"
#include "lattice/prefault.h"
#include "lattice/triangle.h"
#include "text/cpu.h"

namespace tri {

namespace {

// Room after the last tag, so that the block of 64 after any can be read.
constexpr size_t kTagPad = 128;

// A member's first position before the list has reached it.
constexpr uint32_t kUnseen = ~uint32_t{0};

// Calls f(bit, slot, cell) for every member of the words from..to-1 of s
// (all by default) in slot order. A strided set's rows are followed as the
// bits go, box by box, so no cell costs a division.
template <class F>
void walk_members(const CellSet& s, F&& f, size_t from = 0, size_t to = kNone) {
  to = std::min(to, s.words.size());
  if (from >= to) return;
  size_t sp = size_t(s.base[from]);
  if (!strided(s)) {
    for (size_t w = from; w < to; ++w)
      for (uint64_t bits = s.words[w]; bits; bits &= bits - 1, ++sp) {
        size_t b = w * 64 + size_t(std::countr_zero(bits));
        f(b, sp, cell_at(s, b));
      }
    return;
  }
  // Rows count from the first bit, across the stacked boxes.
  const Box one{s.x0, s.y0, s.stride, s.rows, 0, 0};
  const Box* box = s.direct ? &one : &box_at(s, from * 64);
  const Box* last = s.direct ? &one : &s.boxes.back();
  size_t row = from * 64 / s.stride, row_end = (row + 1) * s.stride;
  for (size_t w = from; w < to; ++w)
    for (uint64_t bits = s.words[w]; bits; bits &= bits - 1, ++sp) {
      size_t b = w * 64 + size_t(std::countr_zero(bits));
      while (b >= row_end) {
        row_end += s.stride, ++row;
        if (box != last && row >= box[1].row) ++box;
      }
      f(b, sp, Cell{int32_t(box->x0 + int64_t(b - (row_end - s.stride))), int32_t(box->y0 + int64_t(row - box->row))});
    }
}

// The slots of the neighbours in the directions dirs (members all) of the
// member at bit b and slot sp, in nb. In a strided set the neighbours left
// and right are the slots beside sp, and each of the rows above and below
// costs one rank.
void around_slots(const CellSet& s, size_t b, size_t sp, unsigned dirs, size_t nb[6]) {
  if (!strided(s)) {
    for (; dirs; dirs &= dirs - 1) {
      int d = std::countr_zero(dirs);
      nb[d] = rank_at(s, step_bit(s, b, d));
    }
    return;
  }
  nb[0] = sp - 1, nb[3] = sp + 1;
  if (dirs & 6) {
    size_t up = b - s.stride;
    nb[1] = rank_at(s, up), nb[2] = nb[1] + size_t(test_bit(s, up));
  }
  if (dirs & 48) {
    size_t down = b + s.stride - 1;
    nb[5] = rank_at(s, down), nb[4] = nb[5] + size_t(test_bit(s, down));
  }
}

// The triangle at bit t of a cell is anchored at the cell itself (-1) or at
// its neighbour in direction kAnchorDir[t]; the cell's call in it is key
// 6 * (the anchor's first position) + kCall[t].
constexpr int kAnchorDir[6] = {-1, 1, 3, -1, 4, 0};
constexpr unsigned kCall[6] = {0, 5, 1, 3, 2, 4};

// The place of the j-th set bit of w (j below its popcount): the byte from
// the bytes' running counts, then the bit within it.
unsigned select_bit(uint64_t w, unsigned j) {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  uint64_t c = w - ((w >> 1) & 0x5555555555555555ull);
  c = (c & 0x3333333333333333ull) + ((c >> 2) & 0x3333333333333333ull);
  c = (c + (c >> 4)) & 0x0f0f0f0f0f0f0f0full;
  uint64_t upto = c * ones;  // byte i: the set bits in bytes 0..i
  unsigned byte = unsigned(popcount64(((uint64_t(j) * ones | highs) - upto) & highs));
  unsigned rest = j - (byte ? unsigned(upto >> (8 * byte - 8)) & 0xff : 0);
  unsigned v = unsigned(w >> (8 * byte)) & 0xff;
  for (; rest; --rest) v &= v - 1;
  return 8 * byte + unsigned(std::countr_zero(v));
}

// Bit i set when (t[i] & sel) == want, for i in 0..63.
uint64_t match64(const uint8_t* t, uint8_t sel, uint8_t want) {
  uint64_t m = 0;
#ifdef __SSE2__
  __m128i s = _mm_set1_epi8(char(sel)), v = _mm_set1_epi8(char(want));
  for (int i = 0; i < 4; ++i) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 16 * i));
    m |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, s), v)))) << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) m |= uint64_t((t[i] & sel) == want) << i;
#endif
  return m;
}

uint64_t key_of(const Incidence& inc, size_t sp) {
  uint64_t k = inc.key[sp];
  return inc.key_high.empty() ? k : k | uint64_t(inc.key_high[sp]) << 32;
}

// The cell whose call is key k: corner k % 3 of shape k % 6 / 3 at the
// anchor listed at k / 6.
Cell cell_of_key(const Cell* cells, uint64_t k) {
  Cell p = cells[size_t(k / 6)];
  unsigned r = unsigned(k % 6);
  if (r % 3) around(p, int(3 * (r / 3) + r % 3 - 1), p);
  return p;
}

}  // namespace

Incidence build_incidence(const std::vector<Cell>& cells, unsigned threads) {
  return build_incidence(cells, place_cells(cells, threads), threads);
}

Incidence build_incidence(const std::vector<Cell>& cells, Placed placed, unsigned threads) {
  // What the parts read sits on the heap, and its sizes are copied into
  // them: on this stack it would share cache lines with the part that runs
  // on this thread, whose every write would take them from the others.
  auto held = std::make_unique<Incidence>();
  Incidence& inc = *held;
  inc.set = std::move(placed.set);
  const CellSet& s = inc.set;
  const size_t D = placed.members;
  inc.keys = 6 * uint64_t(cells.size());
  // The slot arrays' pages are fetched while the list is read; when the
  // positions are grouped first, only once the groups are let go, so
  // that their pages may serve again.
  Prefault ahead;
  auto fetch_slots = [&] {
    inc.live.reserve(D);
    inc.tag.reserve(D + kTagPad);
    inc.key.reserve(D);
    if (threads > 1) prefault(ahead, {{inc.key.data(), D * 4}, {inc.live.data(), D}, {inc.tag.data(), D}});
  };
  const bool grouped = placed.groups != nullptr;
  if (!grouped) fetch_slots();
  // Each member's first position in the list: the one pass in list order.
  // In a scattered order each cell lands anywhere: the positions are
  // grouped by the cells' places first and each group done on its own,
  // groups in parts on the threads. Otherwise the list is cut into parts
  // on the threads, fetching a few cells ahead.
  auto first_held = std::make_unique<raw_vector<uint32_t>>(D);
  raw_vector<uint32_t>& first = *first_held;
  uint32_t* firsts = first.data();
  in_parts(D, threads, [firsts](size_t from, size_t to) { std::fill(firsts + from, firsts + to, kUnseen); });
  if (grouped) {
    const Buckets& g = *placed.groups;
    in_parts(bucket_count(g), threads, [&s, &g, firsts](size_t from, size_t to) {
      each_in_buckets(g, from, to, [&s, firsts](size_t i, size_t b) {
        uint32_t& f = firsts[rank_at(s, b)];
        if (f == kUnseen) f = uint32_t(i);
      });
    });
  } else {
    // Each cell's bit is found once, ahead, and kept in a ring until its
    // turn.
    bool fetch = strided(s);
    in_parts(cells.size(), threads, [&, fetch, threads](size_t from, size_t to) {
      constexpr size_t far = 32, near = 12;
      size_t ring[far], hint = 0;
      auto look = [&](size_t j) {
        size_t b = bit_near(s, cells[j], hint);
        if (fetch) {
          __builtin_prefetch(&s.words[b >> 6]);
          __builtin_prefetch(&s.base[b >> 6]);
        }
        return b;
      };
      for (size_t j = from; j < std::min(to, from + far); ++j) ring[j % far] = look(j);
      for (size_t i = from; i < to; ++i) {
        size_t b = ring[i % far];
        if (i + far < to) ring[i % far] = look(i + far);
        if (fetch && i + near < to) __builtin_prefetch(&first[rank_at(s, ring[(i + near) % far])], 1);
        uint32_t& f = first[rank_at(s, b)];
        if (threads == 1) {
          if (f == kUnseen) f = uint32_t(i);
          continue;
        }
        std::atomic_ref<uint32_t> least(f);
        for (uint32_t was = least.load(std::memory_order_relaxed); was > uint32_t(i);)
          if (least.compare_exchange_weak(was, uint32_t(i), std::memory_order_relaxed)) break;
      }
    });
  }
  if (grouped) {
    placed.groups.reset();
    fetch_slots();
  }
  // Every member's slot is written below; only the tags' padding is set here.
  inc.live.resize(D);
  inc.tag.resize(D + kTagPad);
  std::fill(inc.tag.begin() + std::ptrdiff_t(D), inc.tag.end(), uint8_t{0});
  inc.key.resize(D);
  if (inc.keys > (uint64_t{1} << 32)) inc.key_high.resize(D);
  // The rest in slot order: a member's triangles, their anchors' first
  // positions and so its least key, its count and class; in parts on the
  // threads, each part writing its own slots.
  auto fill = [&, D](size_t b, size_t sp, Cell c) {
    unsigned m = around_mask_at(s, b);
    unsigned tris = m & ((m >> 1) | (m << 5)) & 63;
    uint64_t least = ~uint64_t{0};
    if (strided(s) && tris) {
      // All six at once, without a branch on the pattern: a slot past an
      // end is read but not taken.
      size_t up = b - s.stride, down = b + s.stride - 1, last = D - 1;
      size_t a[6] = {sp, std::min(rank_at(s, up), last), std::min(sp + 1, last), sp,
                     std::min(rank_at(s, down) + size_t(test_bit(s, down)), last), sp ? sp - 1 : 0};
      for (int d = 0; d < 6; ++d) {
        uint64_t k = 6 * uint64_t(first[a[d]]) + kCall[d];
        least = std::min(least, k | (uint64_t((tris >> d) & 1) - 1));
      }
    } else {
      size_t nb[6];
      around_slots(s, b, sp, (tris & 2) | (tris & 4) << 1 | (tris & 16) | (tris & 32) >> 5, nb);
      for (unsigned t = tris; t; t &= t - 1) {
        int d = std::countr_zero(t);
        size_t a = kAnchorDir[d] < 0 ? sp : nb[kAnchorDir[d]];
        least = std::min(least, 6 * uint64_t(first[a]) + kCall[d]);
      }
    }
    inc.live[sp] = uint8_t(tris);
    inc.tag[sp] = uint8_t(popcount64(tris) * 4 + color_class(c));
    inc.key[sp] = uint32_t(least);
    if (!inc.key_high.empty()) inc.key_high[sp] = uint8_t(least >> 32);
    return unsigned(popcount64(anchored(m)));  // the triangles it anchors
  };
  std::atomic<uint64_t> triangles{0};
  in_parts(s.words.size(), threads, [&](size_t from, size_t to) {
    uint64_t found = 0;
    walk_members(s, [&](size_t b, size_t sp, Cell c) { found += fill(b, sp, c); }, from, to);
    triangles += found;
  });
  inc.triangles = triangles;
  return std::move(inc);
}

std::vector<Cell> numbered(const Incidence& inc) {
  std::vector<std::pair<uint64_t, Cell>> by_key;
  walk_members(inc.set, [&](size_t, size_t sp, Cell c) {
    if (inc.live[sp]) by_key.push_back({key_of(inc, sp), c});
  });
  std::sort(by_key.begin(), by_key.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Cell> out;
  for (const auto& [k, c] : by_key) out.push_back(c);
  return out;
}

std::vector<Cell> run_cover(Incidence& inc, const std::vector<Cell>& cells, bool by_class, Progress* progress,
                            unsigned threads) {
  const CellSet& s = inc.set;
  size_t D = inc.live.size();
  // The slot arrays by address: the loop's byte stores could otherwise be
  // the arrays' own headers, reloaded after each.
  uint8_t* __restrict live = inc.live.data();
  uint8_t* __restrict tag = inc.tag.data();
  const uint32_t* __restrict key = inc.key.data();
  const uint8_t* key_high = inc.key_high.empty() ? nullptr : inc.key_high.data();
  auto key_at = [&](size_t sp) { return key_high ? uint64_t(key[sp]) | uint64_t(key_high[sp]) << 32 : uint64_t(key[sp]); };
  // Per class and count, the members: a phase with none is skipped.
  uint64_t members[3][7] = {};
  for (size_t sp = 0; sp < D; ++sp) ++members[tag[sp] & 3][tag[sp] >> 2];
  auto lower = [&](size_t q, unsigned to) {  // q's tag takes count to
    uint8_t t = tag[q];
    --members[t & 3][t >> 2], ++members[t & 3][to];
    tag[q] = uint8_t(to * 4 + (t & 3u));
  };
  // The phase's picks, by key; lo..hi the words they touched.
  raw_vector<uint64_t> picked(size_t(inc.keys / 64) + 1);  // on huge pages: in most orders the picks land anywhere
  uint64_t* clear = picked.data();
  in_parts(picked.size(), threads, [clear](size_t from, size_t to) { std::fill(clear + from, clear + to, uint64_t{0}); });
  size_t lo = picked.size(), hi = 0;
  uint64_t killed = 0, picks = 0;
  progress_total(progress, inc.triangles);
  // The cells that share a live triangle with the member at slot sp: the
  // directions, and (in nb) their slots.
  auto sharing = [&](size_t sp, size_t b, size_t nb[6]) {
    unsigned m = live[sp], dirs = (m | (m << 1) | (m >> 5)) & 63;
    around_slots(s, b, sp, dirs, nb);
    return dirs;
  };
  // Picks the member at slot sp, nb the slots from sharing.
  auto pick = [&](size_t sp, const size_t nb[6]) {
    unsigned m = live[sp];
    killed += unsigned(popcount64(m));
    if (++picks % kProgressStep == 0) progress_at(progress, killed);
    for (; m; m &= m - 1) {  // the triangle at bit d dies at both its other cells
      int d = std::countr_zero(m), e = (d + 1) % 6;
      size_t q = nb[d], r = nb[e];
      live[q] = uint8_t(live[q] & ~(1u << ((d + 2) % 6)));
      lower(q, unsigned(tag[q] >> 2) - 1);
      live[r] = uint8_t(live[r] & ~(1u << ((d + 4) % 6)));
      lower(r, unsigned(tag[r] >> 2) - 1);
    }
    live[sp] = 0;
    lower(sp, 0);
    uint64_t k = key_at(sp);
    picked[k >> 6] |= uint64_t{1} << (k & 63);
    lo = std::min(lo, size_t(k >> 6)), hi = std::max(hi, size_t(k >> 6));
  };
  // Single rule: the cell at bit b goes when no cell before it in key order
  // that shares a live triangle with it and has the phase's count k goes
  // first. Those are settled first, on an explicit stack of bits whose keys
  // fall towards the top; a settled cell has left count k either way.
  std::vector<std::pair<size_t, size_t>> stack;  // bit, slot
  auto settle = [&](size_t b, size_t at, unsigned k) {
    stack.push_back({b, at});
    while (!stack.empty()) {
      auto [top, sp] = stack.back();
      if (unsigned(tag[sp] >> 2) != k) {  // lowered meanwhile: it stays
        stack.pop_back();
        continue;
      }
      uint64_t mine = key_at(sp);
      size_t nb[6];
      unsigned dirs = sharing(sp, top, nb);
      bool waits = false;
      for (; dirs && !waits; dirs &= dirs - 1) {
        int d = std::countr_zero(dirs);
        size_t q = nb[d];
        if (unsigned(tag[q] >> 2) == k && key_at(q) < mine) stack.push_back({step_bit(s, top, d), q}), waits = true;
      }
      if (waits) continue;
      stack.pop_back();
      pick(sp, nb);
    }
  };
  // Class rule in parts on the threads: a phase picks every member of its
  // class that has its count when the phase begins, and a pick changes only
  // cells of the other two classes, so the parts' picks leave the same
  // state in any order. The parts first list their members (reading only),
  // then pick them. A cell within margin slots (a row) of a part's ends may
  // be lowered by the next part as well: there the change is atomic.
  const size_t margin = size_t(s.stride) + 2;
  const bool shared = by_class && threads > 1 && strided(s) && D / threads > 4 * margin;
  std::vector<std::vector<uint32_t>> listed(shared ? threads : 0);
  auto phase_in_parts = [&](unsigned k, unsigned g) {
    const uint8_t want = uint8_t(k * 4 + g);
    const size_t parts = threads;
    std::vector<size_t> bound(parts + 1, D);
    for (size_t p = 0; p < parts; ++p) bound[p] = (D * p / parts) & ~size_t{63};  // whole blocks of 64 tags
    in_parts(parts, threads, [&, want](size_t p, size_t) {
      std::vector<uint32_t>& l = listed[p];
      l.clear();
      for (size_t at = bound[p]; at < bound[p + 1]; at += 64)
        for (uint64_t m = match64(tag + at, 0xff, want); m; m &= m - 1)
          if (size_t sp = at + size_t(std::countr_zero(m)); sp < D) l.push_back(uint32_t(sp));
    });
    struct Sums {
      uint64_t killed = 0;
      int64_t moved[3][7] = {};
      size_t lo = ~size_t{0}, hi = 0;
    };
    std::vector<Sums> sums(parts);
    in_parts(parts, threads, [&, k, g](size_t p, size_t) {
      Sums o;
      const size_t from = bound[p], to = bound[p + 1];
      const int32_t* base = s.base.data();
      const uint64_t* words = s.words.data();
      uint64_t* bits = picked.data();
      auto drop = [&](size_t q, unsigned t) {  // q loses its live triangle at bit t
        uint8_t was;
        if (q >= from + margin && q + margin < to) {
          live[q] = uint8_t(live[q] & ~(1u << t));
          was = tag[q], tag[q] = uint8_t(was - 4);
        } else {
          std::atomic_ref<uint8_t>(live[q]).fetch_and(uint8_t(~(1u << t)), std::memory_order_relaxed);
          was = std::atomic_ref<uint8_t>(tag[q]).fetch_sub(uint8_t(4), std::memory_order_relaxed);
        }
        --o.moved[was & 3][was >> 2], ++o.moved[was & 3][(was >> 2) - 1];
      };
      size_t w = size_t(std::upper_bound(base, base + s.words.size(), int32_t(from)) - base) - 1;
      for (uint32_t sp : listed[p]) {
        while (w + 1 < s.words.size() && size_t(base[w + 1]) <= sp) ++w;
        size_t b = w * 64 + select_bit(words[w], unsigned(sp - size_t(base[w]))), nb[6];
        sharing(sp, b, nb);
        unsigned m = live[sp];
        o.killed += unsigned(popcount64(m));
        for (; m; m &= m - 1) {
          int d = std::countr_zero(m);
          drop(nb[d], unsigned((d + 2) % 6));
          drop(nb[(d + 1) % 6], unsigned((d + 4) % 6));
        }
        live[sp] = 0, tag[sp] = uint8_t(g);
        --o.moved[g][k], ++o.moved[g][0];
        uint64_t kk = key_at(sp);
        std::atomic_ref<uint64_t>(bits[kk >> 6]).fetch_or(uint64_t{1} << (kk & 63), std::memory_order_relaxed);
        o.lo = std::min(o.lo, size_t(kk >> 6)), o.hi = std::max(o.hi, size_t(kk >> 6));
      }
      sums[p] = o;
    });
    for (const Sums& o : sums) {
      killed += o.killed;
      for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 7; ++j) members[c][j] = uint64_t(int64_t(members[c][j]) + o.moved[c][j]);
      if (o.lo <= o.hi) lo = std::min(lo, o.lo), hi = std::max(hi, o.hi);
    }
    progress_at(progress, killed);
  };
  // Every pick kills a triangle and holds a triangle's cell: room for the
  // most there can be, whose pages are touched only as the list grows.
  std::vector<Cell> removed;
  removed.reserve(size_t(std::min<uint64_t>(inc.triangles, D - members[0][0] - members[1][0] - members[2][0])));
  // The phase's picks onto the list in key order, clearing their bits; with
  // threads, the words lo..hi in parts, each counted first so that it knows
  // where its cells go.
  auto read_back = [&] {
    size_t from = lo, to = std::min(hi + 1, picked.size());
    lo = picked.size(), hi = 0;
    if (from >= to) return;
    size_t parts = threads > 1 && to - from >= 4096 ? threads : 1;
    std::vector<size_t> at(parts + 1, 0);
    uint64_t* bits = picked.data();
    const Cell* list = cells.data();
    size_t listed_cells = cells.size();
    in_parts(parts, threads, [bits, from, to, parts, &at](size_t p, size_t) {
      size_t n = 0;
      for (size_t i = from + (to - from) * p / parts; i < from + (to - from) * (p + 1) / parts; ++i) n += size_t(popcount64(bits[i]));
      at[p + 1] = n;
    });
    for (size_t p = 0; p < parts; ++p) at[p + 1] += at[p];
    size_t start = removed.size();
    populate_in_parts(removed.data() + start, at[parts] * sizeof(Cell), threads);
    removed.resize(start + at[parts]);
    Cell* out = removed.data() + start;
    in_parts(parts, threads, [bits, from, to, parts, &at, out, list, listed_cells](size_t p, size_t) {
      Cell* o = out + at[p];
      for (size_t i = from + (to - from) * p / parts, end = from + (to - from) * (p + 1) / parts; i < end; ++i) {
        if (i + 8 < end) __builtin_prefetch(&list[std::min(listed_cells - 1, (i + 8) * 64 / 6)]);
        for (uint64_t m = bits[i]; m; m &= m - 1) {
          *o++ = cell_of_key(list, i * 64 + size_t(std::countr_zero(m)));
        }
        bits[i] = 0;
      }
    });
  };
  for (unsigned k = 6; k >= 1; --k) {
    for (int g = by_class ? 2 : 0; g >= 0; --g) {
      auto left = [&] { return by_class ? members[g][k] : members[0][k] + members[1][k] + members[2][k]; };
      if (!left()) continue;
      uint8_t sel = by_class ? 0xff : 0xfc, want = uint8_t(by_class ? k * 4 + unsigned(g) : k * 4);
      if (shared) phase_in_parts(k, unsigned(g));
      // A block of 64 slots ahead: its picks' words of the key bitmap, which
      // lie anywhere unless the list is in lattice order, and the slots of
      // the row below the last pick (below), which the picks' neighbours
      // reach.
      size_t w = 0, below = 0;
      uint64_t next = match64(&tag[0], sel, want);
      for (size_t at = 0; at < D && left() && !shared; at += 64) {
        uint64_t now = next;
        next = match64(&tag[at + 64], sel, want);
        for (uint64_t m = next; m; m &= m - 1) {
          size_t sp = at + 64 + size_t(std::countr_zero(m));
          if (sp < D) __builtin_prefetch(&picked[size_t(key_at(sp) >> 6)], 1);
        }
        if (size_t ahead = below + 64; below && ahead + 64 < D) {
          __builtin_prefetch(&tag[ahead]);
          __builtin_prefetch(&live[ahead]);
          for (int i = 0; i < 4; ++i) __builtin_prefetch(&key[ahead + size_t(16 * i)]);
        }
        for (uint64_t m = now; m; m &= m - 1) {
          size_t sp = at + size_t(std::countr_zero(m));
          if (sp >= D || (tag[sp] & sel) != want) continue;  // past the end, or settled already
          while (w + 1 < s.words.size() && size_t(s.base[w + 1]) <= sp) ++w;
          size_t b = w * 64 + select_bit(s.words[w], unsigned(sp - size_t(s.base[w])));
          if (strided(s)) below = rank_at(s, b + s.stride);
          if (by_class) {
            size_t nb[6];
            sharing(sp, b, nb);
            pick(sp, nb);
          } else {
            settle(b, sp, k);
          }
        }
      }
      read_back();
    }
  }
  return removed;
}

std::vector<Cell> greedy(const std::vector<Cell>& xy, unsigned threads, Progress* progress) {
  return greedy(xy, place_cells(xy, threads), threads, progress);
}

std::vector<Cell> greedy(const std::vector<Cell>& xy, Placed placed, unsigned threads, Progress* progress) {
  Incidence inc = build_incidence(xy, std::move(placed), threads);
  return run_cover(inc, xy, true, progress, threads);
}

}  // namespace tri
