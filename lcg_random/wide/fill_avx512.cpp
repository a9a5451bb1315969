#include "wide/wide.h"

#include "wide/intrinsics.h"

#if LCG_HAVE_AVX512

#include "lcg.h"
#include "wide/montgomery.h"

namespace lcg_random::avx512 {

namespace {

constexpr std::uint64_t STEP_R = montgomery::step_r(FILL_LANES);
constexpr std::uint64_t NEG_INV = montgomery::NEG_INV;

// x * STEP mod M for eight states below M, where step_r holds STEP * R mod M
// (each lane may have its own): t = x * step_r < M^2, q = -t/M mod 2^32, and
// (t + q*M) / 2^32 < 2M is congruent to x * STEP; one
// conditional subtraction (an unsigned minimum) brings it below M.
LCG_AVX512_TARGET inline __m512i step(__m512i x, __m512i step_r, __m512i neg_inv, __m512i m) {
  const __m512i t = _mm512_mul_epu32(x, step_r);
  const __m512i q = _mm512_mul_epu32(t, neg_inv);  // only the low 32 bits of each matter
  const __m512i u = _mm512_srli_epi64(_mm512_add_epi64(t, _mm512_mul_epu32(q, m)), 32);
  return _mm512_min_epu64(u, _mm512_sub_epi64(u, m));
}

// lo + trunc(state / M * span) for eight states: value_at's operations.
LCG_AVX512_TARGET inline __m512i values(__m512i s, __m512d m_d, __m512d span_d, __m512i ulo) {
  const __m512d u = _mm512_div_pd(_mm512_cvtepu64_pd(s), m_d);
  return _mm512_add_epi64(ulo, _mm512_cvttpd_epu64(_mm512_mul_pd(u, span_d)));
}

}  // namespace

LCG_AVX512_TARGET std::uint64_t fill(std::uint64_t x, std::int64_t* out, std::size_t n, std::int64_t lo,
                                      std::int64_t hi) {
  // Lane j holds the state of draw k*FILL_LANES + j + 1, as in the portable
  // fill; the value arithmetic is value_at's in the same IEEE operations
  // (states and the truncated products convert exactly), eight at a time.
  // The first states from x, each lane by its own step (a chain of
  // FILL_LANES scalar steps cost a fifth of a call of 2048 values).
  static constexpr montgomery::FirstSteps<FILL_LANES> FIRST{};
  const __m512i neg_inv = _mm512_set1_epi64(static_cast<long long>(NEG_INV));
  const __m512i m = _mm512_set1_epi64(static_cast<long long>(M));
  const __m512i from = _mm512_set1_epi64(static_cast<long long>(x));
  __m512i s0 = step(from, _mm512_load_si512(FIRST.r), neg_inv, m);
  __m512i s1 = step(from, _mm512_load_si512(FIRST.r + 8), neg_inv, m);
  __m512i s2 = step(from, _mm512_load_si512(FIRST.r + 16), neg_inv, m);
  __m512i s3 = step(from, _mm512_load_si512(FIRST.r + 24), neg_inv, m);
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
  const __m512d span_d = _mm512_set1_pd(span == 0 ? 18446744073709551616.0 : static_cast<double>(span));
  const __m512d m_d = _mm512_set1_pd(static_cast<double>(M));
  const __m512i ulo = _mm512_set1_epi64(lo);
  const __m512i step_r = _mm512_set1_epi64(static_cast<long long>(STEP_R));
  std::size_t i = 0;
  __m512i last = s3;  // its top lane: the state of draw i
  for (; i + FILL_LANES <= n; i += FILL_LANES) {
    _mm512_storeu_si512(out + i, values(s0, m_d, span_d, ulo));
    _mm512_storeu_si512(out + i + 8, values(s1, m_d, span_d, ulo));
    _mm512_storeu_si512(out + i + 16, values(s2, m_d, span_d, ulo));
    _mm512_storeu_si512(out + i + 24, values(s3, m_d, span_d, ulo));
    last = s3;
    s0 = step(s0, step_r, neg_inv, m);
    s1 = step(s1, step_r, neg_inv, m);
    s2 = step(s2, step_r, neg_inv, m);
    s3 = step(s3, step_r, neg_inv, m);
  }
  if (i == n) return static_cast<std::uint64_t>(_mm_extract_epi64(_mm512_extracti64x2_epi64(last, 3), 1));
  // The lanes now hold the states of draws i+1 .. i+FILL_LANES.
  alignas(64) std::uint64_t lane[FILL_LANES];
  _mm512_store_si512(lane, s0);
  _mm512_store_si512(lane + 8, s1);
  _mm512_store_si512(lane + 16, s2);
  _mm512_store_si512(lane + 24, s3);
  for (std::size_t j = 0; i < n; ++i, ++j) out[i] = LCG::value_at(lane[j], lo, hi);
  return lane[(n - 1) % FILL_LANES];
}

}  // namespace lcg_random::avx512

#endif
