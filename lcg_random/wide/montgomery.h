// The lanes' step of the wide fills: A^lanes mod M as a Montgomery product
// with R = 2^32, redc(x * (step * R mod M)) = x * step mod M, with no
// division. M < 2^27, so every product fits in 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lcg.h"

namespace lcg_random::montgomery {

// step * R mod M for the step over lanes draws.
constexpr std::uint64_t step_r(std::size_t lanes) { return a_power(lanes) * ((std::uint64_t{1} << 32) % M) % M; }

// -M^-1 mod 2^32, by Newton's iteration (each round doubles the good bits).
constexpr std::uint64_t neg_inverse() {
  std::uint32_t inv = static_cast<std::uint32_t>(M);  // right to 3 bits: M is odd
  for (int i = 0; i < 5; ++i) inv *= 2u - static_cast<std::uint32_t>(M) * inv;
  return static_cast<std::uint32_t>(0u - inv);
}
inline constexpr std::uint64_t NEG_INV = neg_inverse();

// A^(j + 1) * R mod M for j = 0 .. LANES - 1: the steps from a state x to the
// states of the next LANES draws, each lane's own.
template <std::size_t LANES>
struct FirstSteps {
  alignas(64) std::uint64_t r[LANES];
  constexpr FirstSteps() : r() {
    for (std::size_t j = 0; j < LANES; ++j) r[j] = a_power(j + 1) * ((std::uint64_t{1} << 32) % M) % M;
  }
};
static_assert(static_cast<std::uint32_t>(NEG_INV * M) == 0xFFFFFFFFu, "-M^-1 mod 2^32");

}  // namespace lcg_random::montgomery
