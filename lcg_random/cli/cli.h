// The command-line program: parses its options, draws one batch and prints it.
#pragma once

#include <cstdio>

namespace lcg_random {

// Runs the program on argv (argv[0] is the program's name), writing numbers
// and help to out and every error to err. Returns the exit status: 0 on
// success, 1 when output could not be written (or the entropy source failed),
// 2 on a usage error, in which case nothing is written to out. Leaves argv
// as it is; safe to call repeatedly in one process.
int run_cli(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace lcg_random
