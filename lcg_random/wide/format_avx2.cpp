#include "wide/format_avx2.h"

#include <cstring>

#include "fast_format.h"
#include "wide/intrinsics.h"

#if LCG_HAVE_AVX2

namespace lcg_random::avx2 {

namespace {

// The eight characters of 4 * N values below 10^8 (N registers of four),
// the first character in a lane's lowest byte, leading zeros as blanks (0
// as "0") except in the lanes that keep marks; lead gets the blanks as 0xFF
// bytes. The N registers' work is interleaved step by step, so that the
// processor finds independent work early in each long chain.
//
// The digits: each split puts the quotient in the low half and the
// remainder in the high half of a lane: by 10^4 in 64-bit lanes (x / 10^4 as
// x * 109951163 >> 40, 2^40 / 10^4 rounded up, exact below 2^32), by 100 in
// 32-bit lanes (q * 5243 >> 19, exact below 10^4), by 10 in 16-bit lanes (t
// * 6554 >> 16, exact below 100). The blanks: a lane's zero digits as 0xFF
// bytes, the last digit left out; adding 1 to the lane carries through the
// run of them from its low end and stops at the first nonzero digit, so the
// run is what the sum clears.
template <int N>
LCG_AVX2_TARGET inline void chars_of(__m256i (&x)[N], const __m256i (&keep)[N], __m256i (&lead)[N]) {
  __m256i a[N], b[N];
  for (int j = 0; j < N; ++j) a[j] = _mm256_srli_epi64(_mm256_mul_epu32(x[j], _mm256_set1_epi64x(109951163)), 40);
  for (int j = 0; j < N; ++j) b[j] = _mm256_sub_epi64(x[j], _mm256_mul_epu32(a[j], _mm256_set1_epi64x(10000)));
  for (int j = 0; j < N; ++j) x[j] = _mm256_or_si256(a[j], _mm256_slli_epi64(b[j], 32));  // quads
  for (int j = 0; j < N; ++j) a[j] = _mm256_srli_epi16(_mm256_mulhi_epu16(x[j], _mm256_set1_epi16(5243)), 3);
  for (int j = 0; j < N; ++j) b[j] = _mm256_sub_epi32(x[j], _mm256_mullo_epi16(a[j], _mm256_set1_epi16(100)));
  for (int j = 0; j < N; ++j) x[j] = _mm256_or_si256(a[j], _mm256_slli_epi32(b[j], 16));  // pairs
  for (int j = 0; j < N; ++j) a[j] = _mm256_mulhi_epu16(x[j], _mm256_set1_epi16(6554));
  for (int j = 0; j < N; ++j) b[j] = _mm256_sub_epi16(x[j], _mm256_mullo_epi16(a[j], _mm256_set1_epi16(10)));
  for (int j = 0; j < N; ++j) x[j] = _mm256_or_si256(a[j], _mm256_slli_epi16(b[j], 8));  // digits
  for (int j = 0; j < N; ++j)
    a[j] = _mm256_and_si256(_mm256_cmpeq_epi8(x[j], _mm256_setzero_si256()), _mm256_set1_epi64x(0x00FFFFFFFFFFFFFF));
  for (int j = 0; j < N; ++j)
    lead[j] = _mm256_andnot_si256(keep[j], _mm256_andnot_si256(_mm256_add_epi64(a[j], _mm256_set1_epi64x(1)), a[j]));
  for (int j = 0; j < N; ++j)
    x[j] = _mm256_blendv_epi8(_mm256_add_epi8(x[j], _mm256_set1_epi8('0')), _mm256_set1_epi8(' '), lead[j]);
}

// Four values with |v| < 10^10 as text: the sign, the part of the magnitude
// above 10^8 (0 to 99) and its eight low digits in memory (blanks before the
// first digit where the value is below 10^8, all eight digits where it is
// not), with the count of those blanks (the lowest clear bit of a lane's
// blank mask, in bytes; the last character is never a blank).
struct Text4 {
  alignas(32) char chars[40];  // 32 used; a copy of eight from any start stays within
  unsigned blanks[4];
  unsigned high[4];
  bool negative[4];
};
// Signed: values may be negative; High: they may reach 10^8.
template <bool Signed, bool High>
LCG_AVX2_TARGET inline void text4(const std::int64_t* v, Text4& t) {
  __m256i x[1] = {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v))};
  __m256i keep[1] = {_mm256_setzero_si256()};
  if constexpr (Signed) {
    // |v| as (v ^ s) - s, s the sign's mask.
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), x[0]);
    x[0] = _mm256_sub_epi64(_mm256_xor_si256(x[0], negative), negative);
    const auto signs = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(negative)));
    for (int k = 0; k < 4; ++k) t.negative[k] = (signs >> k) & 1;
  } else {
    for (int k = 0; k < 4; ++k) t.negative[k] = false;
  }
  if constexpr (High) {
    // The part above 10^8 as (|v| >> 8) / 390625 (10^8 = 2^8 * 390625), the
    // quotient as t * 2882303762 >> 50, with 2882303762 = ceil(2^50 /
    // 390625): exact for t < 2^26 (the error 188626 * 2^26 is below 2^50),
    // and |v| >> 8 < 2^26 below 10^10.
    const __m256i high =
        _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x[0], 8), _mm256_set1_epi64x(2882303762)), 50);
    x[0] = _mm256_sub_epi64(x[0], _mm256_mul_epu32(high, _mm256_set1_epi64x(100000000)));
    keep[0] = _mm256_cmpgt_epi64(high, _mm256_setzero_si256());
    const __m128i packed = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(high, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t.high), packed);
  } else {
    for (int k = 0; k < 4; ++k) t.high[k] = 0;
  }
  __m256i lead[1];
  chars_of<1>(x, keep, lead);
  _mm256_store_si256(reinterpret_cast<__m256i*>(t.chars), x[0]);
  // A lane's blanks are a run from its low byte, and its last byte is never
  // one: their count is the first clear bit of its eight mask bits.
  const auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(lead[0]));
  for (int k = 0; k < 4; ++k) t.blanks[k] = static_cast<unsigned>(__builtin_ctz(~(bits >> (8 * k))));
}

// Value k of t right-aligned in width (at most 16) characters, or whole
// where it is longer: blanks, the sign, the part above 10^8, the low digits.
// Stores up to 16 bytes past the returned end.
template <bool Signed, bool High>
inline char* put_field(char* p, const Text4& t, int k, unsigned width) {
  const unsigned high = t.high[k];
  if (!Signed && !High && width <= 8) {
    // The text from its first digit, or from 8 - width where that is first.
    const unsigned from = t.blanks[k] < 8 - width ? t.blanks[k] : 8 - width;
    std::memcpy(p, t.chars + 8 * k + from, 8);
    return p + 8 - from;
  }
  const unsigned digits = high >= 10 ? 10 : high > 0 ? 9 : 8 - t.blanks[k];
  const unsigned length = digits + t.negative[k];
  if (width > length) {
    std::memset(p, ' ', 16);
    p += width - length;
  }
  if (Signed) {
    *p = '-';
    p += t.negative[k];
  }
  if (High) {
    if (high >= 10) {
      *p++ = static_cast<char>('0' + high / 10);
      *p++ = static_cast<char>('0' + high % 10);
    } else if (high > 0) {
      *p++ = static_cast<char>('0' + high);
    }
  }
  const unsigned from = high > 0 ? 0 : t.blanks[k];
  std::memcpy(p, t.chars + 8 * k + from, 8);
  return p + 8 - from;
}

template <bool Signed, bool High>
LCG_AVX2_TARGET char* short_lines(char* p, const std::int64_t* v, std::size_t n, unsigned width) {
  Text4 t;
  for (std::size_t i = 0; i < n; i += 4) {
    text4<Signed, High>(v + i, t);
    for (int k = 0; k < 4; ++k) {
      p = put_field<Signed, High>(p, t, k, width);
      *p++ = '\n';
    }
  }
  return p;
}

}  // namespace

char* put_short(char* p, const std::int64_t* v, std::size_t n, unsigned width, bool is_signed, bool high) {
  return fast_format::with_switches(is_signed, high, [&](auto s, auto h) {
    return short_lines<decltype(s)::value, decltype(h)::value>(p, v, n, width);
  });
}

template <int N>
LCG_AVX2_TARGET inline char* default_lines(char* p, const std::int64_t* v) {
  __m256i x[N], keep[N], lead[N];
  for (int j = 0; j < N; ++j) {
    x[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 4 * j));
    keep[j] = _mm256_setzero_si256();
  }
  chars_of<N>(x, keep, lead);
  for (int j = 0; j < N; ++j) {
    const __m128i low = _mm256_castsi256_si128(x[j]), high = _mm256_extracti128_si256(x[j], 1);
    fast_format::store_word(p, static_cast<std::uint64_t>(_mm_cvtsi128_si64(low)));
    p[8] = '\n';
    fast_format::store_word(p + 9, static_cast<std::uint64_t>(_mm_extract_epi64(low, 1)));
    p[17] = '\n';
    fast_format::store_word(p + 18, static_cast<std::uint64_t>(_mm_cvtsi128_si64(high)));
    p[26] = '\n';
    fast_format::store_word(p + 27, static_cast<std::uint64_t>(_mm_extract_epi64(high, 1)));
    p[35] = '\n';
    p += 36;
  }
  return p;
}

LCG_AVX2_TARGET char* put_default(char* p, const std::int64_t* v, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) p = default_lines<2>(p, v + i);
  if (i < n) p = default_lines<1>(p, v + i);
  return p;
}

}  // namespace lcg_random::avx2

#endif
