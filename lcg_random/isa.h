// Which of the hot loops' paths runs: the portable one, the reference for
// every output, or a wider one chosen at run time from what the processor and
// the system report. Every path gives the same values and the same bytes.
#pragma once

namespace lcg_random {

enum class Isa {
  portable,  // any x86-64 (or other) processor: the reference
  avx512,    // x86-64 with AVX-512 F, BW, DQ, VL, VBMI and VBMI2, BMI2, and
             // a system that saves the 512-bit registers
  avx2,      // x86-64 with AVX2 and a system that saves the 256-bit
             // registers
};

// The widest path this processor and system can run (portable where the
// build has no wider one): AVX-512, else AVX2, else portable.
Isa supported_isa();

// Whether this processor and system can run isa (AVX-512 machines run AVX2).
bool can_run(Isa isa);

// The path in use: supported_isa(), or the path that the environment
// variable LCG_RANDOM_ISA names at the first call ("portable", "avx2" or
// "avx512") when the machine can run it.
Isa active_isa();

// The name of isa, as LCG_RANDOM_ISA takes it.
const char* isa_name(Isa isa);

// Uses isa from now on when the machine can run it; returns whether it is in
// use. For tests and benchmarks that compare paths in one process.
bool use_isa(Isa isa);

}  // namespace lcg_random
