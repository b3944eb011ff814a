#pragma once
// The whole run of tessil, from its arguments to its exit status.

#include <cstdio>
#include <string>
#include <vector>

namespace tessil {

// Runs the program on `args` (without the program name), printing every
// message on `out`; returns the exit status.
int executer(const std::vector<std::string>& args, std::FILE* out);

}  // namespace tessil
