// The number of decimal digits of an unsigned value, without a loop: shared by
// the command line's formatter and the window's line widths.
#pragma once

#include <bit>
#include <cstdint>

namespace lcg_random {

namespace detail {
inline constexpr std::uint64_t POW10[] = {1u,
                                          10u,
                                          100u,
                                          1000u,
                                          10000u,
                                          100000u,
                                          1000000u,
                                          10000000u,
                                          100000000u,
                                          1000000000u,
                                          10000000000u,
                                          100000000000u,
                                          1000000000000u,
                                          10000000000000u,
                                          100000000000000u,
                                          1000000000000000u,
                                          10000000000000000u,
                                          100000000000000000u,
                                          1000000000000000000u,
                                          10000000000000000000u};
}  // namespace detail

// 10^k for k = 0..19.
constexpr std::uint64_t power_of_ten(unsigned k) { return detail::POW10[k]; }

// Digits of 1..20 characters; decimal_length(0) is 1.
inline unsigned decimal_length(std::uint64_t v) {
  // bit_width * log10(2) is the length or one less; the table tells which.
  const unsigned guess = (static_cast<unsigned>(std::bit_width(v)) * 1233) >> 12;
  return v == 0 ? 1 : guess + (v >= detail::POW10[guess] ? 1 : 0);
}

}  // namespace lcg_random
