// Running the command-line program in this process, for its tests.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "test_util.h"

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// The contents of a temporary stream, from its start.
inline std::string read_back(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  return s;
}

// Runs the command-line program in this process (argv[0] is supplied).
inline CliResult run_cli_in_process(std::vector<std::string> args) {
  args.insert(args.begin(), "lcg_random");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  CliResult r;
  r.status = lcg_random::run_cli(static_cast<int>(args.size()), argv.data(), out, err);
  r.out = read_back(out);
  r.err = read_back(err);
  std::fclose(out);
  std::fclose(err);
  return r;
}
