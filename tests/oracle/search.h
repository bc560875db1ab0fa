// The oracle for the exact search, plain where the search is quick: branch
// and bound on the cells of a surviving triangle under a packing bound,
// then the positions decided from the highest down, with one step budget
// shared by all groups. Exponential; for tests on small instances.
#pragma once

#include <cstdint>
#include <vector>

#include "lattice/cell.h"
#include "lattice/cellset.h"

namespace tri::oracle {

struct OracleResult {
  bool solved = false;
  std::vector<int32_t> positions;  // ascending
  uint64_t steps = 0;
};

OracleResult oracle_cover(const std::vector<Cell>& xy, uint64_t step_limit);

}  // namespace tri::oracle
