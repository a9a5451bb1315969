// Small helpers shared by the tests.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"

// s written n times.
inline std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// The whole content of a file, as bytes.
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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
