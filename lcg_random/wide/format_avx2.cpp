#include "wide/format_avx2.h"

#include <cstring>

#include "wide/intrinsics.h"

#if LCG_HAVE_AVX2

namespace lcg_random::avx2 {

namespace {

// The eight digits of four values below 10^8, one a byte, the first digit
// in a lane's lowest byte. Each split puts the quotient in the low half and
// the remainder in the high half of a lane: by 10^4 in 64-bit lanes (x / 10^4
// as x * 109951163 >> 40, 2^40 / 10^4 rounded up, exact below 2^32), by 100
// in 32-bit lanes (q * 5243 >> 19, exact below 10^4), by 10 in 16-bit lanes
// (t * 6554 >> 16, exact below 100).
LCG_AVX2_TARGET inline __m256i digits_of(__m256i x) {
  const __m256i h = _mm256_srli_epi64(_mm256_mul_epu32(x, _mm256_set1_epi64x(109951163)), 40);
  const __m256i r = _mm256_sub_epi64(x, _mm256_mul_epu32(h, _mm256_set1_epi64x(10000)));
  const __m256i quads = _mm256_or_si256(h, _mm256_slli_epi64(r, 32));
  const __m256i hundreds = _mm256_srli_epi16(_mm256_mulhi_epu16(quads, _mm256_set1_epi16(5243)), 3);
  const __m256i pairs = _mm256_or_si256(
      hundreds, _mm256_slli_epi32(_mm256_sub_epi32(quads, _mm256_mullo_epi16(hundreds, _mm256_set1_epi16(100))), 16));
  const __m256i tens = _mm256_mulhi_epu16(pairs, _mm256_set1_epi16(6554));
  return _mm256_or_si256(
      tens, _mm256_slli_epi16(_mm256_sub_epi16(pairs, _mm256_mullo_epi16(tens, _mm256_set1_epi16(10))), 8));
}

}  // namespace

LCG_AVX2_TARGET char* put_default(char* p, const std::int64_t* v, std::size_t n) {
  for (std::size_t i = 0; i < n; i += 4) {
    const __m256i digits = digits_of(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i)));
    // Leading zeros become blanks: a lane's zero digits as 0xFF bytes, the
    // last digit left out (0 shows as 0); adding 1 to the lane carries
    // through the run of them from its low end and stops at the first
    // nonzero digit, so the run is what the sum clears.
    const __m256i zeros =
        _mm256_and_si256(_mm256_cmpeq_epi8(digits, _mm256_setzero_si256()), _mm256_set1_epi64x(0x00FFFFFFFFFFFFFF));
    const __m256i lead = _mm256_andnot_si256(_mm256_add_epi64(zeros, _mm256_set1_epi64x(1)), zeros);
    const __m256i chars =
        _mm256_blendv_epi8(_mm256_add_epi8(digits, _mm256_set1_epi8('0')), _mm256_set1_epi8(' '), lead);
    alignas(32) char text[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(text), chars);
    for (int k = 0; k < 4; ++k, p += 9) {
      std::memcpy(p, text + 8 * k, 8);
      p[8] = '\n';
    }
  }
  return p;
}

}  // namespace lcg_random::avx2

#endif
