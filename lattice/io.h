// The instance text (n, cost, gamma, then n cells) and the answer text
// (count, then one "x y" line per cell). Reading is one pass over a
// scanner; writing goes through one buffer. O(input size).
//
// Stable for library users: Instance, ReadReport, ReadOptions,
// load_instance, read_text, cell_limit, put_answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lattice/cell.h"
#include "text/counter.h"
#include "text/scan.h"
#include "text/source.h"
#include "text/write.h"

namespace tri {

// What reading found beyond the instance itself: an error, or up to two
// warnings (the first number run straight into another byte, if that came
// first, then the failed read); message is the error or the first warning.
struct ReadReport {
  enum Kind { kOk, kWarning, kError } kind = kOk;
  std::string message;
  std::vector<std::string> warnings;
};

// An instance as read: its cells, its header and what reading found. The
// messages are the facts alone; a program words its own lines around them.
struct Instance {
  std::vector<Cell> cells;  // n of them, damage read as below
  int32_t n = 0, cost = 0;  // the header
  double gamma = 0;
  ReadReport report;        // an error, or the warnings
  int open_errno = 0;       // the file cannot be opened; nothing else is set
  int read_errno = 0;       // the file could not be read to its end
};

// Reads an instance the way formatted stream extraction would: after the
// first failed read every later value stays 0, cells not reached are (0, 0).
// A negative, out-of-range or more than max_cells n is an error (nothing is
// read after it); a damaged text is a warning. Positions count from 1 and a
// warning names its line. A text all in memory is read on up to threads
// threads, with the same result.
Instance read_text(Scanner& s, size_t max_cells, unsigned threads = 1);

struct ReadOptions {
  size_t max_cells = 0;          // more cells are an error; see cell_limit
  unsigned threads = 1;          // for a regular file, which is mapped and split
  Progress* progress = nullptr;  // the bytes read, of the file's size when known
  Shrank shrank;                 // what to say if a mapped file shrinks meanwhile
};

// Opens the file at path, or standard input for "-", and reads the instance
// in it with read_text.
Instance load_instance(const std::string& path, const ReadOptions& o);

// The most cells this machine can hold when each costs bytes_per_cell, a
// program's most on any input: its whole memory, so that a program is
// refused rather than killed where even its worst case would not fit, and
// a dense instance that needs far less is not refused for a sparse one's
// sake.
size_t cell_limit(size_t bytes_per_cell = sizeof(Cell));

inline void put_cell(Writer& w, Cell c) {
  if (w.buf.size() - w.len < 32) flush(w);
  put_int(w, c.x);
  w.buf[w.len++] = ' ';
  put_int(w, c.y);
  w.buf[w.len++] = '\n';
}

inline void put_count(Writer& w, uint64_t k) {
  put_int(w, int64_t(k));
  w.buf[w.len++] = '\n';
}

// The whole answer text, formatted on up to that many threads when long; a
// failed write is left in w.err.
void put_answer(Writer& w, const std::vector<Cell>& cells, unsigned threads = 1);

}  // namespace tri
