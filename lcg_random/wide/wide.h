// The AVX-512 and AVX2 paths of the hot loops, for x86-64 builds by GCC or
// Clang. Each function is compiled for its instruction set alone (a target
// attribute, not a build flag), so the program still runs on any x86-64:
// call one only when active_isa() names its set. Each gives exactly what the
// portable path gives.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LCG_HAVE_AVX512 1
#define LCG_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,avx512vbmi2,bmi2,popcnt")))
#define LCG_HAVE_AVX2 1
#define LCG_AVX2_TARGET __attribute__((target("avx2")))
// The wide paths' helpers are always inlined: they pass registers and
// arrays of them, which a call would put through memory (GCC at -O2 keeps
// some as calls).
#define LCG_AVX512_INLINE LCG_AVX512_TARGET inline __attribute__((always_inline))
#define LCG_AVX2_INLINE LCG_AVX2_TARGET inline __attribute__((always_inline))
#define LCG_AVX2_INLINE_LAMBDA LCG_AVX2_TARGET __attribute__((always_inline))
#define LCG_AVX512_INLINE_LAMBDA LCG_AVX512_TARGET __attribute__((always_inline))
#else
#define LCG_HAVE_AVX512 0
#define LCG_HAVE_AVX2 0
#endif

namespace lcg_random::avx512 {

// Draws in flight at once: fill needs at least this many.
inline constexpr std::size_t FILL_LANES = 32;

#if LCG_HAVE_AVX512
// The n values of LCG::fill from state x, for lo <= hi and n >= FILL_LANES;
// returns the state of the last draw.
std::uint64_t fill(std::uint64_t x, std::int64_t* out, std::size_t n, std::int64_t lo, std::int64_t hi);
#endif

}  // namespace lcg_random::avx512

namespace lcg_random::avx2 {

// Draws in flight at once: fill needs at least this many.
inline constexpr std::size_t FILL_LANES = 32;
// The widest range fill takes: hi - lo + 1 at most 2^31, so that every value
// less lo fits a 32-bit lane.
inline constexpr std::uint64_t FILL_MAX_SPAN = std::uint64_t{1} << 31;

#if LCG_HAVE_AVX2
// The n values of LCG::fill from state x, for lo <= hi with hi - lo + 1 <=
// FILL_MAX_SPAN and n >= FILL_LANES; returns the state of the last draw.
std::uint64_t fill(std::uint64_t x, std::int64_t* out, std::size_t n, std::int64_t lo, std::int64_t hi);
#endif

}  // namespace lcg_random::avx2
