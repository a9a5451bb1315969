// Division by a constant as a multiplication and a shift, the step from which
// both wide formatters split a number into its decimal digits, with each
// constant's exactness proved at compile time over the range it is used on;
// and the byte values the decimal counters and the line layouts are built
// from. Shared by the AVX-512 and AVX2 paths.
#pragma once

#include <cstdint>

#include "wide/intrinsics.h"

namespace lcg_random::wide {

// x / divisor as ((x >> pre_shift) * multiplier) >> shift, where divisor is
// an odd part times 2^pre_shift and multiplier is at least 2^shift / odd.
// With e = multiplier * odd - 2^shift, the quotient is exact for every t = x
// >> pre_shift with t * e < 2^shift (then t * multiplier / 2^shift lies
// below t / odd + 1 / odd); exact_below(limit) proves that for all x <
// limit, and that t and the multiplier fit the lanes' multiplication:
// operand_bits 32 (vpmuludq, a 64-bit product) or 16 (vpmulhuw, the product's
// high half, shift >= 16).
struct Reciprocal {
  std::uint64_t divisor;
  unsigned pre_shift;
  std::uint64_t multiplier;
  unsigned shift;
  unsigned operand_bits;

  constexpr std::uint64_t odd() const { return divisor >> pre_shift; }
  constexpr std::uint64_t quotient(std::uint64_t x) const { return ((x >> pre_shift) * multiplier) >> shift; }

  constexpr bool exact_below(std::uint64_t limit) const {
    const std::uint64_t power = std::uint64_t{1} << shift;
    const std::uint64_t operand_limit = std::uint64_t{1} << operand_bits;
    const std::uint64_t t_max = (limit - 1) >> pre_shift;
    if (odd() << pre_shift != divisor || multiplier >= operand_limit || t_max >= operand_limit) return false;
    if (operand_bits == 16 && shift < 16) return false;
    if (multiplier * odd() < power) return false;  // rounded down: wrong at x = divisor
    const std::uint64_t e = multiplier * odd() - power;
    return e == 0 || t_max <= (power - 1) / e;
  }
};

// The splits of the digit chain: a number below 10^8 into two groups of
// four digits, each group into two pairs, each pair into two digits.
inline constexpr Reciprocal BY_1E4{10000, 0, 109951163, 40, 32};
inline constexpr Reciprocal BY_100{100, 0, 5243, 19, 16};
inline constexpr Reciprocal BY_10{10, 0, 6554, 16, 16};
// The part above 10^8 of a magnitude below 10^10 (10^8 = 2^8 * 390625), and,
// one multiplication shorter, of one below 10^9; and the part above 10^4 of
// one below 10^9.
inline constexpr Reciprocal BY_1E8{100000000, 8, 720575941, 48, 32};
inline constexpr Reciprocal BY_1E8_UNDER_1E9{100000000, 0, 1441151881, 57, 32};
inline constexpr Reciprocal BY_1E4_UNDER_1E9{10000, 0, 3518437209, 45, 32};

// Each over the whole range it meets.
static_assert(BY_1E4.exact_below(100000000));
static_assert(BY_100.exact_below(10000));
static_assert(BY_10.exact_below(100));
static_assert(BY_1E8.exact_below(10000000000));
static_assert(BY_1E8_UNDER_1E9.exact_below(1000000000));
static_assert(BY_1E4_UNDER_1E9.exact_below(1000000000));
// The proof is close to the truth: BY_1E4 is proved up to 2^40 / 2224
// (494384724) and first wrong at 494389999.
static_assert(BY_1E4.exact_below(494384725) && !BY_1E4.exact_below(494384726));
static_assert(BY_1E4.quotient(494389998) == 494389998 / 10000 && BY_1E4.quotient(494389999) != 494389999 / 10000);

// A word of eight characters, the first in the lowest byte, as the lines'
// stores lay them out: word_of("-00    \n").
constexpr std::uint64_t word_of(const char (&text)[9]) {
  std::uint64_t w = 0;
  for (int i = 7; i >= 0; --i) w = w << 8 | static_cast<unsigned char>(text[i]);
  return w;
}

// The decimal counters keep a digit d as the byte d + DIGIT_BIAS, so that
// adding 1 to a byte holding 9 carries into the next one by itself (10 +
// DIGIT_BIAS is 0x100); a byte that carried out holds d alone and gets
// DIGIT_BIAS back. The AVX-512 counter keeps that form between blocks and
// reads a byte in either form through one lookup; the AVX2 one keeps
// characters and adds CHAR_TO_BIASED for each step.
inline constexpr unsigned DIGIT_BIAS = 0x100 - 10;
inline constexpr unsigned CHAR_TO_BIASED = DIGIT_BIAS - '0';
static_assert(DIGIT_BIAS == 0xF6 && CHAR_TO_BIASED == 0xC6);

#if LCG_HAVE_AVX512
// x / R.divisor in each 64-bit lane (R proved for every x there), and in each
// 16-bit lane.
template <Reciprocal R>
LCG_AVX512_INLINE __m512i quotient(__m512i x) {
  static_assert(R.operand_bits == 32);
  if constexpr (R.pre_shift > 0) x = _mm512_srli_epi64(x, R.pre_shift);
  return _mm512_srli_epi64(_mm512_mul_epu32(x, _mm512_set1_epi64(static_cast<long long>(R.multiplier))), R.shift);
}

template <Reciprocal R>
LCG_AVX512_INLINE __m512i quotient_16(__m512i x) {
  static_assert(R.operand_bits == 16 && R.pre_shift == 0);
  const __m512i high = _mm512_mulhi_epu16(x, _mm512_set1_epi16(static_cast<short>(R.multiplier)));
  return R.shift == 16 ? high : _mm512_srli_epi16(high, R.shift - 16);
}
#endif

#if LCG_HAVE_AVX2
// The same on AVX2.
template <Reciprocal R>
LCG_AVX2_INLINE __m256i quotient(__m256i x) {
  static_assert(R.operand_bits == 32);
  if constexpr (R.pre_shift > 0) x = _mm256_srli_epi64(x, R.pre_shift);
  return _mm256_srli_epi64(_mm256_mul_epu32(x, _mm256_set1_epi64x(static_cast<long long>(R.multiplier))), R.shift);
}

template <Reciprocal R>
LCG_AVX2_INLINE __m256i quotient_16(__m256i x) {
  static_assert(R.operand_bits == 16 && R.pre_shift == 0);
  const __m256i high = _mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(R.multiplier)));
  return R.shift == 16 ? high : _mm256_srli_epi16(high, R.shift - 16);
}

// x - q * R.divisor in each 64-bit lane (q below 2^32).
template <Reciprocal R>
LCG_AVX2_INLINE __m256i remainder(__m256i x, __m256i q) {
  return _mm256_sub_epi64(x, _mm256_mul_epu32(q, _mm256_set1_epi64x(static_cast<long long>(R.divisor))));
}
#endif

}  // namespace lcg_random::wide
