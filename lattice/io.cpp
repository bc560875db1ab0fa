#include "lattice/io.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "lattice/parts.h"
#include "text/split.h"

namespace tri {

size_t cell_limit(size_t bytes_per_cell) {
  long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return (size_t{1} << 31) / bytes_per_cell;
  return size_t(pages) * size_t(size) / bytes_per_cell;
}

namespace {

std::string on_line(const Scanner& s) { return "line " + std::to_string(line_at(s)) + ": "; }

std::string reason(const Scanner& s, const std::string& value, const std::string& range) {
  if (s.why == Scanner::kRange) return on_line(s) + value + " is beyond " + range;
  return on_line(s) + value + " is not a number";
}

// The name of the value at index k of the text: 0 n, 1 cost, 2 gamma, then
// x and y of each cell.
std::string value_name(size_t k) {
  if (k == 0) return "the cell count";
  if (k == 1) return "cost";
  if (k == 2) return "gamma";
  return std::string(k % 2 ? "x" : "y") + " of cell " + std::to_string((k - 3) / 2 + 1);
}

// Notes the first number run straight into another byte.
void check_glue(Scanner& s, Glue& g, size_t k) {
  if (g.index != Glue::kNone) return;
  int c = peek_char(s);
  if (c >= 0 && !is_space(c)) g = {k, line_at(s), char(c)};
}

// Gives back the lower pages of a fresh allocation as huge pages where the
// kernel offers them: a hint, silently ignored elsewhere.
void prefer_huge_pages(void* data, size_t bytes) {
  const uintptr_t huge = uintptr_t{2} << 20;
  uintptr_t from = (uintptr_t(data) + huge - 1) & ~(huge - 1), to = (uintptr_t(data) + bytes) & ~(huge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// Faults in the pages of a fresh allocation on several threads, before a
// single thread writes it: the kernel clears each page at its first touch,
// and for large lists that clearing, on one thread, costs more than the
// parse. Where the kernel cannot populate, the first write faults as usual.
void populate(void* data, size_t bytes, unsigned threads) {
#ifdef MADV_POPULATE_WRITE
  const size_t block = size_t{2} << 20, page = 4096;
  if (threads < 2 || bytes < 8 * block) return;
  uintptr_t from = (uintptr_t(data) + page - 1) & ~uintptr_t(page - 1), to = (uintptr_t(data) + bytes) & ~uintptr_t(page - 1);
  size_t blocks = (to - from + block - 1) / block;
  in_parts(blocks, threads, [&](size_t a, size_t b) {
    uintptr_t lo = from + a * block, hi = std::min<uintptr_t>(to, from + b * block);
    if (hi > lo) madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_POPULATE_WRITE);
  });
#else
  (void)data, (void)bytes, (void)threads;
#endif
}

ReadReport read_into(Scanner& s, Instance& in, size_t max_cells, unsigned threads) {
  static_assert(sizeof(Cell) == 8 && offsetof(Cell, x) == 0 && offsetof(Cell, y) == 4);
  int32_t &n = in.n, &cost = in.cost;
  double& gamma = in.gamma;
  std::vector<Cell>& xy = in.cells;
  Glue glue;
  if (!scan_int(s, n)) {
    if (s.why == Scanner::kRange) return {ReadReport::kError, "the cell count is beyond the 32-bit range", {}};
    std::string w = s.why == Scanner::kEnd
                        ? "the input is empty; answering for no cells"
                        : on_line(s) + "the input does not start with a cell count; answering for no cells";
    return {ReadReport::kWarning, w, {w}};
  }
  check_glue(s, glue, 0);
  if (n < 0) return {ReadReport::kError, "the cell count " + std::to_string(n) + " is negative", {}};
  if (size_t(n) > max_cells)
    return {ReadReport::kError,
            "the cell count " + std::to_string(n) + " is more than this machine can hold (" +
                std::to_string(max_cells) + " cells)",
            {}};
  try {
    xy.reserve(size_t(n));
    prefer_huge_pages(xy.data(), size_t(n) * sizeof(Cell));
    populate(xy.data(), size_t(n) * sizeof(Cell), threads);
    xy.resize(size_t(n));
  } catch (const std::bad_alloc&) {
    return {ReadReport::kError, "not enough memory for " + std::to_string(n) + " cells", {}};
  }
  std::string problem;
  if (!scan_int(s, cost)) {
    problem = s.why == Scanner::kEnd ? "the input ended in the header" : reason(s, "cost", "the 32-bit range");
  } else if (check_glue(s, glue, 1), !scan_double(s, gamma)) {
    problem = s.why == Scanner::kEnd ? "the input ended in the header" : reason(s, "gamma", "the range of a double");
  } else {
    check_glue(s, glue, 2);
  }
  std::string tail = problem.empty() ? "" : "; all " + std::to_string(n) + " cells read as 0 0";
  if (problem.empty() && n > 0) {
    size_t want = 2 * size_t(n);
    size_t got = scan_ints_split(s, xy.data(), want, glue, threads, 3);
    if (got < want) {
      size_t k = got / 2;
      bool got_x = got % 2;
      if (s.why == Scanner::kEnd) {
        problem = "the input ended after " + std::to_string(k) + " of " + std::to_string(n) + " cells";
        tail = got_x ? " and the x of the next; the rest read as 0" : "; the rest read as 0 0";
      } else {
        Cell c = xy[k];
        problem = reason(s, value_name(got + 3), "the 32-bit range");
        if (s.why == Scanner::kRange) problem += " and reads as " + std::to_string(got_x ? c.y : c.x);
        tail = "; the rest read as 0";
      }
    }
  }
  ReadReport r;
  // With no cells nothing read after the count can change the answer.
  if (glue.index != Glue::kNone && (n > 0 || glue.index == 0))
    r.warnings.push_back("line " + std::to_string(glue.line) + ": " + value_name(glue.index) +
                         " is followed directly by " + byte_text(glue.byte));
  if (!problem.empty() && n > 0) r.warnings.push_back(problem + tail);
  if (!r.warnings.empty()) {
    r.kind = ReadReport::kWarning;
    r.message = r.warnings[0];
  }
  return r;
}

}  // namespace

Instance read_text(Scanner& s, size_t max_cells, unsigned threads) {
  Instance in;
  in.report = read_into(s, in, max_cells, threads);
  in.read_errno = s.read_errno;
  return in;
}

Instance load_instance(const std::string& path, const ReadOptions& o) {
  Source src;
  Instance in;
  if ((in.open_errno = open_source(src, path, o.shrank))) return in;
  progress_total(o.progress, src.size);
  src.scan.progress = o.progress;
  in = read_text(src.scan, o.max_cells, o.threads);
  close_source(src);
  return in;
}

void put_answer(Writer& w, const std::vector<Cell>& cells) {
  put_count(w, cells.size());
  for (Cell c : cells) put_cell(w, c);
}

}  // namespace tri
