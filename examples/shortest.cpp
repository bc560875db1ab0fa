// Links the installed library: reads an instance (a file, or standard
// input) and prints two answers, the shortest list (the exact search, as
// solve_subsets) and the reference solver's (as solve_best).
#include "blocks/colors.h"
#include "cover/cover.h"
#include "exact/search.h"
#include "lattice/io.h"

int main(int argc, char** argv) {
  tri::Instance in = tri::load_instance(argc > 1 ? argv[1] : "-", {tri::cell_limit(64)});
  if (in.open_errno || in.read_errno || in.report.kind == tri::ReadReport::kError) return 1;
  tri::ExactResult exact = tri::exact_cover(in.cells, {.group_steps = 1'000'000'000});
  if (!exact.solved) return 1;
  std::vector<tri::Cell> shortest, blocks = tri::colors(in.cells), cover = tri::greedy(in.cells);
  for (int32_t k : exact.positions) shortest.push_back(in.cells[size_t(k)]);
  tri::Writer w;
  tri::put_answer(w, shortest);
  tri::put_answer(w, cover.size() > blocks.size() ? blocks : cover);  // the cover list on a tie
  tri::flush(w);
  return w.err ? 1 : 0;
}
