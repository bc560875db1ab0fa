// draw_answer: writes an SVG picture of an instance, and of one answer or
// the difference of two, to standard output or a file. O(n + answers);
// see draw/svg.h for the size of the picture.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "draw/scene.h"
#include "draw/svg.h"
#include "lattice/answer.h"
#include "lattice/io.h"
#include "programs/cli.h"
#include "programs/input.h"

namespace tri {

namespace {

const char kHelp[] =
    "usage: draw_answer [OPTIONS] INSTANCE [ANSWER]\n"
    "Writes an SVG picture of an instance. Each distinct cell is a hexagon at its\n"
    "place on the lattice; without ANSWER the cells that lie in a triangle are\n"
    "shaded; with ANSWER kept cells are light, removed cells strong, and the\n"
    "triangles the answer leaves are drawn over them in vermillion. A ring marks\n"
    "a repeated cell. The legend gives the counts and the file names. Above N\n"
    "distinct cells the picture is a raster of bins, each pixel in the mixed\n"
    "colours of its cells, with a mark over the places where triangles are left;\n"
    "cells in far-apart clusters get a panel each. The picture is shown at most\n"
    "1176 x 876 pixels and scales without blur.\n"
    "'-' reads standard input. The instance is read as the solvers read it (a\n"
    "damaged text gives a warning); an answer must be as the solvers write it.\n"
    "Options:\n"
    "  --diff ANSWER2   the cells removed by ANSWER only, by ANSWER2 only and by\n"
    "                   both, in colours told apart with the common colour-vision\n"
    "                   deficiencies\n"
    "  -o FILE          write the picture to FILE (standard output by default)\n"
    "  --max-cells N    hexagons for up to N distinct cells (20000)\n"
    "  --help, --version\n"
    "Exit status: 0 picture written, 1 a file cannot be read, is malformed or\n"
    "cannot be written, 2 bad arguments.\n"
    "Examples:\n"
    "  solve_best blob.txt | draw_answer blob.txt - -o picture.svg\n"
    "  draw_answer blob.txt best.txt --diff cover.txt -o diff.svg\n";

struct Options {
  // The flags tell an option given with an empty value from one not given: without has_output, an
  // empty FILE after -o would quietly mean standard output.
  std::vector<std::string> files;  // INSTANCE [ANSWER]
  std::string diff, output;
  bool has_diff = false, has_output = false;
  size_t max_cells = kDefaultMaxCells;
};

Options parse(int argc, char** argv) {
  Args a = start(argc, argv, "draw_answer", kHelp, {{"--diff", "ANSWER2"}, {"-o", "FILE"}, {"--max-cells", "N"}}, 2);
  Options o;
  o.files = a.operands;
  for (const auto& [k, v] : a.given) {
    int times = 0;
    // Each option is counted by name over the whole list, so "-o a.svg -o b.svg" is refused rather
    // than the last one winning.
    for (const auto& [k2, v2] : a.given) times += k2 == k;
    if (times > 1) usage(k + " is given twice");
    if (k == "--diff") o.has_diff = true, o.diff = v;
    if (k == "-o") o.has_output = true, o.output = v;
  }
  o.max_cells = size_t(number_option(a, "--max-cells", kDefaultMaxCells, 0, INT32_MAX));
  if (o.files.empty()) usage("expected INSTANCE [ANSWER]");
  // The answers are told apart by position, ANSWER first and ANSWER2 second, and run relies on
  // this check when it takes the second one to be the --diff file.
  if (o.has_diff && o.files.size() < 2) usage("--diff needs a first ANSWER to compare with");
  // Counts '-' over INSTANCE, ANSWER and ANSWER2 together: the first reader takes standard input
  // to its end and would leave nothing for a second one.
  int stdin_uses = 0;
  for (const std::string& f : o.files) stdin_uses += f == "-";
  stdin_uses += o.has_diff && o.diff == "-";
  if (stdin_uses > 1) usage("standard input ('-') can be read only once");
  if (o.has_output && o.output.empty()) usage("-o needs a FILE");
  return o;
}

// A file's name before a message about its text ("d.txt: line 2 ..."), and
// inside one about the file itself ("cannot read 'd.txt'").
std::string shown(const std::string& path) { return path == "-" ? "standard input" : path; }
std::string quoted(const std::string& path) { return path == "-" ? "standard input" : "'" + path + "'"; }

int open_input(const std::string& path) {
  if (path == "-") return 0;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) fail("cannot open " + quoted(path) + ": " + std::strerror(errno));
  return fd;
}

// Malformed text is an error, but a wrong count line only gives a warning, because the picture is
// made from the cells and not from the count. check_answer is stricter and calls such an answer
// not valid.
Answer read_answer_file(const std::string& path) {
  int fd = open_input(path);
  std::string text;
  if (int err = read_all(fd, text)) fail("cannot read " + quoted(path) + ": " + std::strerror(err));
  // Standard input was not opened here, so it is left open.
  if (fd != 0) ::close(fd);
  Answer a;
  if (std::string why = read_answer(text, a); !why.empty()) fail(shown(path) + ": " + why);
  if (a.count != int64_t(a.cells.size()))
    warn(shown(path) + ": the count line says " + std::to_string(a.count) + " but " + std::to_string(a.cells.size()) +
         (a.cells.size() == 1 ? " cell follows" : " cells follow"));
  return a;
}

// An empty path means standard output. One write may take only part of the text, so the loop goes
// on from at until all of it is out; an interrupted call is repeated from the same place.
void write_all(const std::string& path, const std::string& text) {
  int fd = path.empty() ? 1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  std::string where = path.empty() ? "the picture" : quoted(path);
  if (fd < 0) fail("cannot write " + where + ": " + std::strerror(errno));
  for (size_t at = 0; at < text.size();) {
    ssize_t put = ::write(fd, text.data() + at, text.size() - at);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) fail("cannot write " + where + ": " + std::strerror(errno));
    at += size_t(put);
  }
  // Some file systems report a failed write only at close, so its result counts as well. Standard
  // output is not closed here.
  if (!path.empty() && ::close(fd) != 0) fail("cannot write " + where + ": " + std::strerror(errno));
}

// Reads the instance and then the answers, builds the scene from them and writes the picture as
// the last step.
int run(int argc, char** argv) {
  Options o = parse(argc, argv);
  // The cells, the set, its ranks and a flag byte, with room to spare.
  std::vector<Cell> xy = read_input(o.files[0], tool_names(o.files[0]), {cell_limit(24), 1, nullptr, {}}).cells;
  std::vector<Answer> answers;
  if (o.files.size() > 1) answers.push_back(read_answer_file(o.files[1]));
  if (o.has_diff) answers.push_back(read_answer_file(o.diff));
  // These point into the elements of answers, so they are taken after the last push_back: a later
  // one could move the elements and leave the pointers dangling. For the same reason answers must
  // not change while the lists are in use.
  std::vector<const std::vector<Cell>*> lists;
  for (const Answer& a : answers) lists.push_back(&a.cells);
  Scene s = make_scene(xy, lists);
  Names names;
  names.instance = shown(o.files[0]);
  // Index k means the same answer in answers, lists, s.side and names.answer: 0 is ANSWER, 1 is
  // ANSWER2. A change to the order of the push_backs above would put the wrong names on the sides.
  for (size_t k = 0; k < answers.size(); ++k) {
    names.answer[k] = shown(k == 0 ? o.files[1] : o.diff);
    const Side& d = s.side[k];
    // Cells outside the instance do not stop the picture; one warning per answer gives their
    // number and the first of them.
    if (d.stray)
      warn(names.answer[k] + ": " + std::to_string(d.stray) + (d.stray == 1 ? " cell is" : " cells are") +
           " not in the instance (the first: " + std::to_string(d.first_stray.x) + " " +
           std::to_string(d.first_stray.y) + "); not drawn");
  }
  // The picture is made in full before write_all opens the file, which empties it, so a run that
  // fails on its inputs leaves an earlier picture as it was.
  write_all(o.output, draw_svg(s, names, o.max_cells));
  return 0;
}

}  // namespace

}  // namespace tri

int main(int argc, char** argv) { return tri::run(argc, argv); }
