// Which of the hot loops' paths runs: the portable one, the reference for
// every output, or a wider one chosen at run time from what the processor and
// the system report. Every path gives the same values and the same bytes.
#pragma once

namespace lcg_random {

enum class Isa {
  portable,  // any x86-64 (or other) processor: the reference
  avx512,    // x86-64 with AVX-512 F, BW, DQ, VL, VBMI and VBMI2, BMI2, and
             // a system that saves the 512-bit registers
};

// The widest path this processor and system can run (portable where the
// build has no wider one).
Isa supported_isa();

// The path in use: supported_isa(), or portable when the environment
// variable LCG_RANDOM_ISA is "portable" at the first call.
Isa active_isa();

// Uses isa from now on when the machine can run it; returns whether it is in
// use. For tests and benchmarks that compare paths in one process.
bool use_isa(Isa isa);

}  // namespace lcg_random
