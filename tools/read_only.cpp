// read_only: reads an instance with the solvers' reader and prints only its
// cell count and a checksum; the baseline of the benchmark.
#include <string>
#include <vector>

#include "lattice/io.h"
#include "programs/driver.h"

// Loads every cell into one vector before a single linear pass folds them, so the run costs little
// beyond the reading itself.
int main(int argc, char** argv) {
  using namespace tri;
  Args a = start(argc, argv, "read_only",
                 std::string("usage: read_only [OPTIONS] [FILE]\n"
                             "Reads an instance as the solvers do and prints its cell count and a\n"
                             "checksum (the sum of x XOR y over the cells, modulo 2^64), on one line.\n") +
                     kInputHelp + kCellsHelp + "Options:\n" + kThreadsHelp +
                     "  --help, --version\n"
                     "Exit status: 0 written, 1 bad input or failed write, 2 bad arguments.\n"
                     "Examples:\n"
                     "  make_instance blob --cells 1000000 > blob.txt\n"
                     "  read_only --threads 1 blob.txt\n",
                 input_options(), 1);
  std::vector<Cell> xy = read_instance(a, sizeof(Cell), thread_count(a));
  int64_t sum = 0;
  // Addition makes the result independent of cell order, while the XOR ties each x to its own y:
  // (1,2) and (3,5) give 3 + 6 = 9. No cells leave 0.
  for (Cell c : xy) sum += c.x ^ c.y;
  Writer w;
  put_int(w, int64_t(xy.size()));
  put_text(w, " ", 1);
  // Cells whose coordinates differ in sign contribute negative terms; the cast maps a negative sum
  // to its residue, so -1 becomes 18446744073709551615.
  put_count(w, uint64_t(sum));
  finish(w);
  return 0;
}
