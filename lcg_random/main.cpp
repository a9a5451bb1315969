/*
 * Passes the arguments, stdout and stderr to run_cli and returns its result.
 */
#include <cstdio>

#include "cli.h"

int main(int argc, char** argv) { return lcg_random::run_cli(argc, argv, stdout, stderr); }
