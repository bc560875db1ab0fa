// A cell's state in the search of one group: not decided yet, kept, or
// deleted. The search, the relaxation and the split's counts read it.
#pragma once

#include <cstdint>

namespace tri {

enum class CellState : uint8_t { kOpen, kKept, kDeleted };

}  // namespace tri
