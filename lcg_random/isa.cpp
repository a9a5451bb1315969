#include "isa.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "wide.h"

namespace lcg_random {

Isa supported_isa() {
#if LCG_HAVE_AVX512
  // libgcc and compiler-rt check the system's register saving (XCR0) too.
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
                             __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
                             __builtin_cpu_supports("bmi2");
  if (avx512) return Isa::avx512;
#endif
  return Isa::portable;
}

namespace {

std::atomic<int> chosen{-1};

Isa initial_isa() {
  const char* s = std::getenv("LCG_RANDOM_ISA");
  return s != nullptr && std::strcmp(s, "portable") == 0 ? Isa::portable : supported_isa();
}

}  // namespace

Isa active_isa() {
  int c = chosen.load(std::memory_order_relaxed);
  if (c < 0) {
    c = static_cast<int>(initial_isa());
    chosen.store(c, std::memory_order_relaxed);
  }
  return static_cast<Isa>(c);
}

bool use_isa(Isa isa) {
  if (isa == Isa::avx512 && supported_isa() != Isa::avx512) return false;
  chosen.store(static_cast<int>(isa), std::memory_order_relaxed);
  return true;
}

}  // namespace lcg_random
