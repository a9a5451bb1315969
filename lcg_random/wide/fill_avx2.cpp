#include "wide/intrinsics.h"
#include "wide/wide.h"

#if LCG_HAVE_AVX2

#include "lcg.h"
#include "wide/montgomery.h"

namespace lcg_random::avx2 {

namespace {

constexpr std::uint64_t STEP_R = montgomery::step_r(FILL_LANES);
constexpr std::uint64_t NEG_INV = montgomery::NEG_INV;

// x * STEP mod M for four states below M (one per 64-bit lane), where step_r
// holds STEP * R mod M (each lane may have its own): t = x * step_r < M^2,
// q = -t/M mod 2^32, and u = (t + q*M) / 2^32 < 2M is congruent to x * STEP. AVX2 has no 64-bit minimum, but u and u - M below 2^32 make a
// 32-bit one do: where u >= M both halves of u - M are the smaller; where u < M
// the low half of u - M wraps to at least 2^32 - M > u and its high half is
// all ones, so u is taken whole.
LCG_AVX2_TARGET inline __m256i step(__m256i x, __m256i step_r, __m256i neg_inv, __m256i m) {
  const __m256i t = _mm256_mul_epu32(x, step_r);
  const __m256i q = _mm256_mul_epu32(t, neg_inv);  // only the low 32 bits of each matter
  const __m256i u = _mm256_srli_epi64(_mm256_add_epi64(t, _mm256_mul_epu32(q, m)), 32);
  return _mm256_min_epu32(u, _mm256_sub_epi64(u, m));
}

// 2^52 as a double, and its bits: a whole number n below 2^52 is the double
// whose bits are those of 2^52 with n added, less 2^52.
constexpr double TWO_52 = 4503599627370496.0;
constexpr std::int64_t TWO_52_BITS = 0x4330000000000000;

// lo + trunc(state / M * span) for four states: value_at's operations. The
// states (below 2^27) convert to double exactly (by the bits of 2^52); the
// quotient and the product are the same IEEE operations; the product lies
// below span <= 2^31, so it is truncated exactly by rounding down (it is not
// negative) and adding 2^52, whose low bits then hold it.
LCG_AVX2_TARGET inline __m256i values(__m256i s, __m256d m_d, __m256d span_d, __m256i lo_less_bits) {
  const __m256d two_52 = _mm256_set1_pd(TWO_52);
  const __m256d state = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(s, _mm256_castpd_si256(two_52))), two_52);
  const __m256d product = _mm256_mul_pd(_mm256_div_pd(state, m_d), span_d);
  const __m256d whole = _mm256_add_pd(_mm256_round_pd(product, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC), two_52);
  return _mm256_add_epi64(_mm256_castpd_si256(whole), lo_less_bits);
}

}  // namespace

LCG_AVX2_TARGET std::uint64_t fill(std::uint64_t x, std::int64_t* out, std::size_t n, std::int64_t lo,
                                   std::int64_t hi) {
  // Lane j holds the state of draw k*FILL_LANES + j + 1, as in the portable
  // fill, four lanes a register.
  constexpr std::size_t REGS = FILL_LANES / 4;
  const __m256i neg_inv = _mm256_set1_epi64x(static_cast<long long>(NEG_INV));
  const __m256i m = _mm256_set1_epi64x(static_cast<long long>(M));
  // The first states from x, each lane by its own step (a chain of
  // FILL_LANES scalar steps cost a fifth of a call of 2048 values).
  static constexpr montgomery::FirstSteps<FILL_LANES> FIRST{};
  const __m256i from = _mm256_set1_epi64x(static_cast<long long>(x));
  __m256i s[REGS];
  for (std::size_t r = 0; r < REGS; ++r)
    s[r] = step(from, _mm256_load_si256(reinterpret_cast<const __m256i*>(FIRST.r + 4 * r)), neg_inv, m);
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
  const __m256d span_d = _mm256_set1_pd(static_cast<double>(span));
  const __m256d m_d = _mm256_set1_pd(static_cast<double>(M));
  const __m256i lo_less_bits =
      _mm256_set1_epi64x(static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) - TWO_52_BITS));
  const __m256i step_r = _mm256_set1_epi64x(static_cast<long long>(STEP_R));
  std::size_t i = 0;
  __m256i last = s[REGS - 1];  // its top lane: the state of draw i
  for (; i + FILL_LANES <= n; i += FILL_LANES) {
    for (std::size_t r = 0; r < REGS; ++r)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 4 * r), values(s[r], m_d, span_d, lo_less_bits));
    last = s[REGS - 1];
    for (std::size_t r = 0; r < REGS; ++r) s[r] = step(s[r], step_r, neg_inv, m);
  }
  if (i == n) return static_cast<std::uint64_t>(_mm256_extract_epi64(last, 3));
  // The lanes now hold the states of draws i+1 .. i+FILL_LANES.
  alignas(32) std::uint64_t lane[FILL_LANES];
  for (std::size_t r = 0; r < REGS; ++r) _mm256_store_si256(reinterpret_cast<__m256i*>(lane + 4 * r), s[r]);
  for (std::size_t j = 0; i < n; ++i, ++j) out[i] = LCG::value_at(lane[j], lo, hi);
  return lane[(n - 1) % FILL_LANES];
}

}  // namespace lcg_random::avx2

#endif
