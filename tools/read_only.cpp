// read_only: reads an instance with the solvers' reader and does nothing
// else; the baseline of the benchmark.
#include <vector>

#include "lattice/io.h"
#include "programs/driver.h"

int main(int argc, char** argv) {
  using namespace tri;
  start(argc, argv, "read_only", "usage: read_only < instance\nReads an instance and prints its cell count and a checksum.\n");
  std::vector<Cell> xy = read_instance(sizeof(Cell));
  int64_t sum = 0;
  for (Cell c : xy) sum += c.x ^ c.y;
  Writer w;
  put_int(w, int64_t(xy.size()));
  put_text(w, " ", 1);
  put_count(w, uint64_t(sum));
  finish(w);
  return 0;
}
