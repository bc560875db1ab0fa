// An answer text read back: a count line, then one "x y" line per cell, as
// the solvers write it; CRLF line ends and a leading plus sign are taken
// too, as an answer copied through other tools may have them. One pass,
// O(text size).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lattice/cell.h"

namespace tri {

struct Answer {
  int64_t count = 0;        // what the count line says
  std::vector<Cell> cells;  // the cell lines in order
};

// Fills a from text; returns "" or what is wrong with the text, naming the
// line ("line 3 is not a cell 'x y'").
std::string read_answer(std::string_view text, Answer& a);

// Appends everything left on a descriptor to text; returns 0 or the errno
// of the failed read.
int read_all(int fd, std::string& text);

}  // namespace tri
