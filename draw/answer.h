// The answer text as the solvers write it: a count line, then one "x y" line
// per cell, each number an optional minus sign and digits, single spaces,
// every line ended by a line feed. One pass over the text, O(its size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lattice/cell.h"

namespace tri {

struct Answer {
  int64_t count = 0;        // what the count line says
  std::vector<Cell> cells;  // the cell lines in order
};

// Parses text into a; on malformed text returns false with the reason in
// why ("line 3 is not a cell 'x y'").
bool parse_answer(const char* text, size_t size, Answer& a, std::string& why);

}  // namespace tri
