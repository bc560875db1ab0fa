// read_only: reads an instance with the solvers' reader and does nothing
// else; the baseline of the benchmark.
#include <string>
#include <vector>

#include "lattice/io.h"
#include "programs/driver.h"

int main(int argc, char** argv) {
  using namespace tri;
  Args a = start(argc, argv, "read_only",
                 std::string("usage: read_only [OPTIONS] [FILE]\n"
                             "Reads an instance and prints its cell count and a checksum.\n") +
                     kInputHelp + "Options:\n" + kThreadsHelp,
                 input_options(), 1);
  std::vector<Cell> xy = read_instance(a, sizeof(Cell), thread_count(a));
  int64_t sum = 0;
  for (Cell c : xy) sum += c.x ^ c.y;
  Writer w;
  put_int(w, int64_t(xy.size()));
  put_text(w, " ", 1);
  put_count(w, uint64_t(sum));
  finish(w);
  return 0;
}
