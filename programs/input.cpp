/*
 * Loads an instance and turns whatever went wrong into the program's own messages. The names
 * chosen for a path supply the wording, and a failure to open, read or parse exits, so a caller
 * that gets an Instance back has a usable one.
 */
#include "programs/input.h"

#include <cstring>

namespace tri {

InputNames solver_names(const std::string& path) { return {path == "-" ? "the input" : "'" + path + "'", ""}; }

InputNames tool_names(const std::string& path) {
  if (path == "-") return {"standard input", "standard input: "};
  return {"'" + path + "'", path + ": "};
}

// Worded in full before reading starts; start must have run by then, or the line carries the
// default program name.
Shrank shrank_message(const InputNames& names, int status) {
  return {std::string(program_name()) + ": error: cannot read " + names.file + ": the file shrank while it was read\n",
          status};
}

Instance read_input(const std::string& path, const InputNames& names, ReadOptions o, int status) {
  o.shrank = shrank_message(names, status);
  Instance in = load_instance(path, o);
  if (in.open_errno) fail("cannot open '" + path + "': " + std::strerror(in.open_errno), status);
  if (in.read_errno) fail("cannot read " + names.file + ": " + std::strerror(in.read_errno), status);
  // Exits before the loop below, so warnings gathered ahead of an error are not printed.
  if (in.report.kind == ReadReport::kError) fail(names.text + in.report.message, status);
  for (const std::string& w : in.report.warnings) warn(names.text + w);
  return in;
}

}  // namespace tri
