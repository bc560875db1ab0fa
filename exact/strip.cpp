// The frontier's dynamic programme: a dense table over the frontier's
// slots, a cell's decision doubling it, a cell leaving it folding it in
// half; for the way back a bit per state at each fold, or, for the first
// list along the cells' own order, the tables themselves.
#include "exact/strip.h"

#include <algorithm>

#include "exact/strip_plan.h"
#include "exact/tuning.h"

namespace tri {

namespace {

using namespace strip;

// A table kept for the way back: its least value, its width and where its
// differences start.
struct Stored {
  int32_t low, width;
  size_t at;
};

// The programme along a plan: the fewest deletions per frontier state,
// each cell doubling the table and each leaving cell folding it. With
// record, each fold's choices (a bit per state: the leaving cell deleted)
// for the way back; with tables, the table after each cell's turn, as
// differences from its least value (255: no list), with its least
// value and width. False when a difference does not fit in a byte.
bool run(const Plan& p, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
         const std::vector<int32_t>& list, std::vector<int32_t>& table, std::vector<uint64_t>* record,
         std::vector<uint8_t>* tables, std::vector<Stored>* stored) {
  size_t n = first.size() - 1;
  table.assign(size_t(1) << p.widest, kNone);
  if (record) record->assign((p.bits + 63) / 64, 0);
  std::vector<int32_t> slot(n, -1);
  std::vector<uint64_t> pairs;
  table[0] = 0;
  for (const Move& m : p.moves) {
    slot[size_t(m.cell)] = m.slot;
    uint64_t bit = uint64_t(1) << m.slot, size = uint64_t(1) << m.width;
    closing(p, tri, first, list, m, slot, pairs);
    for (uint64_t mask = 0; mask < size; ++mask) {
      if (mask & bit) continue;
      int32_t v = table[mask];
      if (v == kNone) continue;
      bool keep = true;
      for (uint64_t both : pairs) keep = keep && (mask & both) != 0;
      table[mask | bit] = v + 1;
      if (!keep) table[mask] = kNone;
    }
    int32_t width = m.width;
    for (int32_t k = m.leave_from; k < m.leave_to; ++k) {
      const Leave& l = p.leave[size_t(k)];
      uint64_t lb = uint64_t(1) << l.slot, lsize = uint64_t(1) << l.width;
      for (uint64_t mask = 0; mask < lsize; ++mask) {
        if (mask & lb) continue;
        int32_t kept = table[mask], del = table[mask | lb];
        if (del < kept) {
          table[mask] = del;
          if (record) {
            uint64_t i = l.at + squeeze(mask, l.slot);
            (*record)[i / 64] |= uint64_t(1) << (i % 64);
          }
        }
        table[mask | lb] = kNone;
      }
      width = l.width;
    }
    if (!tables) continue;
    // The width once the leaving cells are out.
    while (width > 0 && std::all_of(table.begin() + (ptrdiff_t(1) << (width - 1)), table.begin() + (ptrdiff_t(1) << width),
                                    [](int32_t v) { return v == kNone; }))
      --width;
    int32_t low = *std::min_element(table.begin(), table.begin() + (ptrdiff_t(1) << width));
    stored->push_back({low, width, tables->size()});
    for (uint64_t mask = 0; mask < (uint64_t(1) << width); ++mask) {
      int32_t v = table[mask];
      if (v != kNone && v - low >= 255) return false;
      tables->push_back(v == kNone ? 255 : uint8_t(v - low));
    }
  }
  return true;
}

// A group of no cells: nothing to hit.
bool none(const std::vector<int32_t>& first, StripResult& r) {
  r.done = first.size() <= 1;
  return r.done;
}

}  // namespace

StripResult strip_fewest(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                         const std::vector<int32_t>& list, uint64_t most) {
  StripResult r;
  if (none(first, r)) return r;
  size_t n = first.size() - 1;
  // From an end of the group: the last cell reached from cell 0, and the
  // last reached from that; the cheaper of the two orders from them.
  std::vector<int32_t> a = breadth_first(tri, first, list, 0);
  std::vector<int32_t> order = breadth_first(tri, first, list, a.back());
  std::vector<int32_t> back = breadth_first(tri, first, list, order.back());
  r.work += 3 * (n + 3 * tri.size());
  Plan p = plan_of(tri, first, list, order, kTuning.strip_widest);
  Plan q = plan_of(tri, first, list, back, kTuning.strip_widest);
  r.work += 2 * (n + 3 * tri.size());
  auto fits = [&](const Plan& x) {
    return x.widest <= kTuning.strip_widest && x.bits <= kTuning.strip_bits && r.work + steps_of(x.work) <= most;
  };
  if (fits(q) && (!fits(p) || q.work < p.work)) p = std::move(q);
  if (!fits(p)) return r;
  r.work += steps_of(p.work);
  std::vector<int32_t> table;
  std::vector<uint64_t> record;
  run(p, tri, first, list, table, &record, nullptr, nullptr);
  r.fewest = table[0];
  // The way back: each leaving cell's bit from the record, in reverse.
  r.del.assign(n, 0);
  uint64_t mask = 0;
  for (size_t i = p.moves.size(); i-- > 0;) {
    const Move& m = p.moves[i];
    for (int32_t k = m.leave_to; k-- > m.leave_from;) {
      const Leave& l = p.leave[size_t(k)];
      uint64_t j = l.at + squeeze(mask, l.slot);
      if ((record[j / 64] >> (j % 64)) & 1) mask |= uint64_t(1) << l.slot, r.del[size_t(l.cell)] = 1;
    }
    mask &= ~(uint64_t(1) << m.slot);
  }
  r.done = true;
  return r;
}

StripResult strip_first(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                        const std::vector<int32_t>& list, uint64_t most) {
  StripResult r;
  if (none(first, r)) return r;
  size_t n = first.size() - 1;
  // The programme from the last cell to the first: its table after cell j
  // holds the fewest deletions among cells j .. n-1 per state of those
  // of them next to a cell before j.
  std::vector<int32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = int32_t(n - 1 - i);
  Plan p = plan_of(tri, first, list, order, kTuning.strip_widest);
  r.work += 2 * (n + 3 * tri.size());
  // The choices cost about a pass over each table per cell, each mask
  // checked against a few triangles.
  if (p.widest > kTuning.strip_widest || p.work > kTuning.strip_bits / 8 || r.work + steps_of(4 * p.work) > most)
    return r;
  r.work += steps_of(4 * p.work);
  std::vector<int32_t> table;
  std::vector<Stored> stored;
  std::vector<uint8_t> tables;
  stored.reserve(n);
  if (!run(p, tri, first, list, table, nullptr, &tables, &stored)) return r;
  r.fewest = table[0];
  std::vector<int32_t> slot(n), low(tri.size()), high(tri.size());
  for (const Move& m : p.moves) slot[size_t(m.cell)] = m.slot;
  std::vector<std::vector<int32_t>> opens(n), closes(n);  // the triangles whose least, and greatest, corner is j
  for (size_t t = 0; t < tri.size(); ++t) {
    low[t] = std::min({tri[t][0], tri[t][1], tri[t][2]});
    high[t] = std::max({tri[t][0], tri[t][1], tri[t][2]});
    opens[size_t(low[t])].push_back(int32_t(t));
    closes[size_t(high[t])].push_back(int32_t(t));
  }
  // Cell by cell from the first, kept when a list of the fewest still
  // follows: the cells before it as decided, and the table of the cells
  // after it for the rest, each triangle across the cut hit on one side.
  r.del.assign(n, 0);
  std::vector<int32_t> across;  // triangles with a corner at or before j and one after it
  std::vector<uint64_t> need;
  int32_t dels = 0;
  for (size_t j = 0; j < n; ++j) {
    std::erase_if(across, [&](int32_t t) { return size_t(high[size_t(t)]) <= j; });
    for (int32_t t : opens[j])
      if (size_t(high[size_t(t)]) > j) across.push_back(t);
    // The table of cells j+1 .. n-1: the one after the turn of cell j+1.
    const Stored* rest = j + 1 < n ? &stored[n - 2 - j] : nullptr;
    auto fewest_after = [&]() {
      if (!rest) return 0;
      need.clear();
      for (int32_t t : across) {
        uint64_t bits = 0;
        bool hit = false;
        for (int32_t u : tri[size_t(t)]) {
          if (size_t(u) <= j) hit = hit || r.del[size_t(u)];
          else bits |= uint64_t(1) << slot[size_t(u)];
        }
        if (!hit) need.push_back(bits);
      }
      int32_t best = kNone;
      const uint8_t* d = tables.data() + rest->at;
      for (uint64_t mask = 0; mask < (uint64_t(1) << rest->width); ++mask) {
        if (d[mask] == 255 || (best != kNone && rest->low + d[mask] >= best)) continue;
        bool ok = true;
        for (uint64_t b : need) ok = ok && (mask & b) != 0;
        if (ok) best = rest->low + d[mask];
      }
      return best;
    };
    bool keep = true;
    for (int32_t t : closes[j]) {
      bool hit = false;
      for (int32_t u : tri[size_t(t)]) hit = hit || (size_t(u) < j && r.del[size_t(u)]);
      keep = keep && hit;
    }
    if (keep) {
      int32_t after = fewest_after();
      keep = after != kNone && dels + after == r.fewest;
    }
    if (!keep) r.del[j] = 1, ++dels;
  }
  r.done = true;
  return r;
}

}  // namespace tri
