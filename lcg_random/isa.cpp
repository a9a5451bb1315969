/*
 * Picks the path the hot loops take. supported_isa asks the processor, can_run builds on its
 * answer, and both the environment choice and use_isa go through can_run, so the shared value
 * chosen names a path the machine can run. active_isa fills chosen on first use; after an earlier
 * successful use_isa, the environment variable is not read.
 */
#include "isa.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "wide/wide.h"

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
#if LCG_HAVE_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return Isa::avx2;
#endif
  return Isa::portable;
}

bool can_run(Isa isa) {
  const Isa widest = supported_isa();
  // The enum's values do not follow width (avx512 comes before avx2), so the cases are spelled out
  // instead of compared with <.
  switch (isa) {
    case Isa::portable: return true;
    case Isa::avx2: return widest == Isa::avx2 || widest == Isa::avx512;
    case Isa::avx512: return widest == Isa::avx512;
  }
  return false;
}

const char* isa_name(Isa isa) {
  switch (isa) {
    case Isa::avx512: return "avx512";
    case Isa::avx2: return "avx2";
    case Isa::portable: break;
  }
  return "portable";
}

namespace {

// -1 means not decided yet; other values are an Isa.
std::atomic<int> chosen{-1};

Isa initial_isa() {
  const char* s = std::getenv("LCG_RANDOM_ISA");
  if (s != nullptr)
    for (const Isa isa : {Isa::portable, Isa::avx2, Isa::avx512})
      if (std::strcmp(s, isa_name(isa)) == 0 && can_run(isa)) return isa;
  // An unset variable, an unknown name and a path that cannot run all end here, without a message.
  return supported_isa();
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
  if (!can_run(isa)) return false;
  chosen.store(static_cast<int>(isa), std::memory_order_relaxed);
  return true;
}

}  // namespace lcg_random
