// Small helpers shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "isa.h"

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

// The paths this machine can run, portable first: every test of a hot loop
// runs on each (through UsingIsa).
inline std::vector<lcg_random::Isa> runnable_isas() {
  std::vector<lcg_random::Isa> isas;
  for (const auto isa : {lcg_random::Isa::portable, lcg_random::Isa::avx2, lcg_random::Isa::avx512})
    if (lcg_random::can_run(isa)) isas.push_back(isa);
  return isas;
}

using lcg_random::isa_name;

// The paths the tests of this program ran on.
inline std::set<lcg_random::Isa>& tested_isas() {
  static std::set<lcg_random::Isa> isas;
  return isas;
}

// At the end of a program whose tests ran on any path: prints "tested paths:
// " and the paths, also into the file that LCG_TESTED_PATHS names (for the
// CTest summary), and fails the program when the processor can run a path
// that none of its tests ran on, so that a machine without AVX-512 (or a
// test that lost its loop) cannot pass for one that tested it.
class TestedPathsCheck : public ::testing::Environment {
 public:
  void TearDown() override {
    if (tested_isas().empty()) return;
    std::string line = "tested paths:";
    for (const auto isa : {lcg_random::Isa::avx512, lcg_random::Isa::avx2, lcg_random::Isa::portable}) {
      if (tested_isas().count(isa) > 0) {
        line += std::string(" ") + isa_name(isa);
      } else if (lcg_random::can_run(isa)) {
        ADD_FAILURE() << "this processor can run the " << isa_name(isa) << " path, but no test ran on it";
      }
    }
    std::printf("%s\n", line.c_str());
    if (const char* file = std::getenv("LCG_TESTED_PATHS")) {
      std::error_code ignored;
      std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
      std::ofstream(file) << line << "\n";
    }
  }
};
inline ::testing::Environment* const tested_paths_check = ::testing::AddGlobalTestEnvironment(new TestedPathsCheck);

// Uses isa until the end of the scope, then the path in use before; records
// that a test ran on it.
class UsingIsa {
 public:
  explicit UsingIsa(lcg_random::Isa isa) : _before(lcg_random::active_isa()) {
    if (lcg_random::use_isa(isa)) tested_isas().insert(isa);
  }
  ~UsingIsa() { lcg_random::use_isa(_before); }
  UsingIsa(const UsingIsa&) = delete;
  UsingIsa& operator=(const UsingIsa&) = delete;

 private:
  lcg_random::Isa _before;
};
