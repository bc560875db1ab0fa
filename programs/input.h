// Reading a program's instance and saying what went wrong: the one place
// where a program opens and reads an instance (lattice/io.h) and words
// that reading's errors and warnings as its own lines on standard error.
// O(input size), as the reader.
#pragma once

#include <string>

#include "lattice/io.h"
#include "programs/cli.h"

namespace tri {

// How a program names an input in its messages.
struct InputNames {
  std::string file;  // in a message about the file: "cannot read 'd.txt'"
  std::string text;  // before one about its text: "d.txt: line 2 ...", or ""
};

// The solvers' names: "the input" or 'PATH', the text unnamed.
InputNames solver_names(const std::string& path);
// The tools', which read more than one file: "standard input" or 'PATH',
// and the text named: "standard input: ..." or "PATH: ...".
InputNames tool_names(const std::string& path);

// The line and status for a mapped file that shrinks while it is read.
Shrank shrank_message(const InputNames& names, int status = kExitBadInput);

// Opens and reads the instance at path ("-": standard input) and prints its
// warnings; on an error prints it and exits with status. o.shrank is set
// here.
Instance read_input(const std::string& path, const InputNames& names, ReadOptions o, int status = kExitBadInput);

}  // namespace tri
