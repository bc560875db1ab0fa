#include "lattice/io.h"

#include <unistd.h>

#include <cstring>
#include <new>

namespace tri {

size_t cell_limit(size_t bytes_per_cell) {
  long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return (size_t{1} << 31) / bytes_per_cell;
  return size_t(pages) / 2 * size_t(size) / bytes_per_cell;
}

namespace {

std::string reason(const Scanner& s, const std::string& value, const std::string& range) {
  if (s.why == Scanner::kRange) return value + " is beyond " + range;
  return value + " is not a number";
}

}  // namespace

ReadReport read_text(Scanner& s, int32_t& n, int32_t& cost, double& gamma, std::vector<Cell>& xy,
                     size_t max_cells) {
  xy.clear();
  if (!scan_int(s, n)) {
    if (s.why == Scanner::kRange) return {ReadReport::kError, "the cell count is beyond the 32-bit range"};
    return {ReadReport::kWarning, s.why == Scanner::kEnd
                                      ? "the input is empty; answering for no cells"
                                      : "the input does not start with a cell count; answering for no cells"};
  }
  if (n < 0) return {ReadReport::kError, "the cell count " + std::to_string(n) + " is negative"};
  if (size_t(n) > max_cells)
    return {ReadReport::kError, "the cell count " + std::to_string(n) + " is more than this machine can hold (" +
                                    std::to_string(max_cells) + " cells)"};
  try {
    xy.reserve(size_t(n));
  } catch (const std::bad_alloc&) {
    return {ReadReport::kError, "not enough memory for " + std::to_string(n) + " cells"};
  }
  std::string problem;
  if (!scan_int(s, cost)) {
    problem = s.why == Scanner::kEnd ? "the input ended in the header" : reason(s, "cost", "the 32-bit range");
  } else if (!scan_double(s, gamma)) {
    problem = s.why == Scanner::kEnd ? "the input ended in the header" : reason(s, "gamma", "the range of a double");
  }
  std::string tail = problem.empty() ? "" : "; all " + std::to_string(n) + " cells read as 0 0";
  for (int32_t k = 0; k < n && problem.empty(); ++k) {
    // Whole cells straight from the buffer while that is possible; the
    // careful path below takes one cell at a block's end or at damage.
    if (!s.failed) {
      const char* q = s.p;
      for (Cell c; k < n; ++k) {
        const char* r = q;
        if (!quick_int(r, s.e, c.x) || !quick_int(r, s.e, c.y)) break;
        q = r;
        xy.push_back(c);
      }
      s.p = q;
      if (k == n) break;
    }
    Cell c;
    bool got_x = scan_int(s, c.x);
    bool got_y = got_x && scan_int(s, c.y);
    xy.push_back(c);
    if (got_y) continue;
    if (s.why == Scanner::kEnd) {
      problem = "the input ended after " + std::to_string(k) + " of " + std::to_string(n) + " cells";
      tail = got_x ? " and the x of the next; the rest read as 0" : "; the rest read as 0 0";
    } else {
      std::string value = std::string(got_x ? "y" : "x") + " of cell " + std::to_string(k);
      problem = reason(s, value, "the 32-bit range");
      if (s.why == Scanner::kRange) problem += " and reads as " + std::to_string(got_x ? c.y : c.x);
      tail = "; the rest read as 0";
    }
  }
  xy.resize(size_t(n));
  if (!problem.empty() && n > 0) return {ReadReport::kWarning, problem + tail};
  return {};
}

void put_answer(Writer& w, const std::vector<Cell>& cells) {
  put_count(w, cells.size());
  for (Cell c : cells) put_cell(w, c);
}

}  // namespace tri
