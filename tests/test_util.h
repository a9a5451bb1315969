// Small helpers shared by the tests.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
// runs on each. Says so once when the processor has no wider path.
inline std::vector<lcg_random::Isa> runnable_isas() {
  std::vector<lcg_random::Isa> isas;
  for (const auto isa : {lcg_random::Isa::portable, lcg_random::Isa::avx2, lcg_random::Isa::avx512}) {
    if (lcg_random::can_run(isa)) {
      isas.push_back(isa);
    } else {
      static const bool said = (std::printf("note: this processor cannot run %s; it is not tested here\n",
                                            lcg_random::isa_name(isa)),
                                true);
      (void)said;
    }
  }
  return isas;
}

using lcg_random::isa_name;

// Uses isa until the end of the scope, then the path in use before.
class UsingIsa {
 public:
  explicit UsingIsa(lcg_random::Isa isa) : _before(lcg_random::active_isa()) { lcg_random::use_isa(isa); }
  ~UsingIsa() { lcg_random::use_isa(_before); }
  UsingIsa(const UsingIsa&) = delete;
  UsingIsa& operator=(const UsingIsa&) = delete;

 private:
  lcg_random::Isa _before;
};
