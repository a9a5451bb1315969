// Runs a program to completion and captures what it printed.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// Runs argv[0] with the given arguments (no shell), stdin from /dev/null,
// stdout to stdout_path when given (else captured).
ProcessResult run_process(const std::vector<std::string>& argv, const std::string& stdout_path = "");
