// An order of a group's cells for the strip's programmes and its plan:
// which frontier slot each cell takes, which cells leave the frontier
// after it, and the tables' widths, work and bits that follow. Orders
// breadth first from an end of the group, through shared triangles.
// O(cells + triangles) per order or plan.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace tri::strip {

constexpr int32_t kNone = std::numeric_limits<int32_t>::max();

// One cell's turn in an order: its slot, and the cells that leave the
// frontier after it with their slots and the table's width then.
struct Move {
  int32_t cell, slot;
  int32_t width;                 // slots of the table once the cell is in
  int32_t leave_from, leave_to;  // into Plan::leave
};

struct Leave {
  int32_t cell, slot, width;
  uint64_t at;  // its first bit in a record of a bit per state
};

struct Plan {
  std::vector<Move> moves;
  std::vector<Leave> leave;
  std::vector<uint8_t> closes;  // per triangle: the index of the corner decided last
  uint64_t work = 0, bits = 0;  // table updates, and bits of a record of the folds
  int32_t widest = 0;           // past the widest allowed the plan stops there
};

// Breadth first from start through shared triangles, then from each cell
// not reached, lowest first.
std::vector<int32_t> breadth_first(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                                   const std::vector<int32_t>& list, int32_t start);

// From start, the cell next to those taken that narrows the frontier
// most (the most cells leaving it, then the cell met first), then from
// each cell not reached, lowest first. O((cells + triangles) log cells).
std::vector<int32_t> narrowest_first(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
                                     const std::vector<int32_t>& list, int32_t start);

// The slots, widths, work and bits of the programme along order, given
// up past widest slots.
Plan plan_of(const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
             const std::vector<int32_t>& list, const std::vector<int32_t>& order, int32_t widest);

// The triangles cell m.cell closes along p, each as the frontier bits of
// its other two corners (slot: each decided cell's), into pairs: a kept
// cell may not close one whose other corners are kept too.
void closing(const Plan& p, const std::vector<std::array<int32_t, 3>>& tri, const std::vector<int32_t>& first,
             const std::vector<int32_t>& list, const Move& m, const std::vector<int32_t>& slot,
             std::vector<uint64_t>& pairs);

// mask without bit s, the bits above it moved down one.
inline uint64_t squeeze(uint64_t mask, int32_t s) {
  uint64_t low = mask & ((uint64_t(1) << s) - 1);
  return low | ((mask >> (s + 1)) << s);
}

// Table updates in steps: an update is a few instructions on a table in
// cache, a search step a node's share of a pass.
uint64_t steps_of(uint64_t updates);

}  // namespace tri::strip
