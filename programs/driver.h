// One main for every lattice program: the command line and its help text,
// the memory limit, reading the instance, running the program's strategy
// and writing its answer. An entry point only describes its program.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lattice/cell.h"
#include "programs/cli.h"
#include "text/counter.h"

namespace tri {

// What a strategy sees of its run besides the cells.
struct Run {
  Args args;
  std::string stats;     // more ", name value" figures for --stats
  unsigned threads = 1;  // how many it may use
  Progress* progress = nullptr;  // the share done, for the progress line
};

// A strategy may reorder or free the cells it is given.
using Strategy = std::vector<Cell> (*)(std::vector<Cell>& xy, Run& run);

struct Program {
  const char* name;
  std::string summary;       // what the list is, for --help; lines end in '\n'
  size_t bytes_per_cell;     // the most the program needs per cell, input included
  Strategy solve;
  bool exact = false;        // exponential in the worst case; may give up
  std::vector<Option> options = {};
  const char* options_help = "";  // lines for --help, one per option
  void (*check_args)(const Args& args) = nullptr;  // option values, checked before the input is read
};

// The options of every lattice program, and the help lines they share
// (kCellsHelp: the formats, the neighbours and a triangle).
std::vector<Option> input_options();
extern const char kInputHelp[], kThreadsHelp[], kCellsHelp[];

// --threads N, or the machine's cores up to 8.
unsigned thread_count(const Args& a);

// Reads the instance from the file named by the operand, or from standard
// input without one or for "-": prints the warnings, or the error and
// exits. bytes_per_cell sets how many cells this machine can hold.
std::vector<Cell> read_instance(const Args& a, size_t bytes_per_cell, unsigned threads);

// Writes the answer to standard output, formatted on up to that many
// threads; exits with status 1 when that fails.
void write_answer(const std::vector<Cell>& cells, unsigned threads = 1);

std::string help_text(const Program& p);

int run(const Program& p, int argc, char** argv);

}  // namespace tri

// The entry point of a lattice program whose description is tri::NAME().
// Tests and fuzz targets build the same sources without main, to reach
// every program's strategy through one list.
#ifdef TRI_NO_MAIN
#define TRI_MAIN(NAME)
#else
#define TRI_MAIN(NAME) \
  int main(int argc, char** argv) { return tri::run(tri::NAME(), argc, argv); }
#endif
