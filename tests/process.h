// Runs a program to completion and captures what it printed (POSIX and Windows).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// Runs argv[0] with the given arguments (UTF-8, no shell), stdin from the null
// device, stdout to stdout_path when given (else captured).
ProcessResult run_process(const std::vector<std::string>& argv, const std::string& stdout_path = "");

// Runs argv with stdout into a pipe, reads `bytes` bytes of it and closes the
// pipe, as `| head -c` would; out holds what was read. Fails the calling test
// if the program does not end within a minute.
ProcessResult run_process_closing_early(const std::vector<std::string>& argv, std::size_t bytes);

// s with each "\n" made the platform's text line break ("\r\n" on Windows).
std::string native_lines(const std::string& s);
