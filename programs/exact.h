// What the two exact programs share: the description of a program that runs
// the exact search and checks its list with the given triangle test.
#pragma once

#include "exact/search.h"
#include "programs/driver.h"

namespace tri {

Program exact_program(const char* name, TriangleTest test);

}  // namespace tri
