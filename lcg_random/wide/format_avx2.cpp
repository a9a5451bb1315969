#include "wide/format_avx2.h"

#include <cstring>

#include "fast_format.h"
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

// The eight characters of four values below 10^8, leading zeros as blanks
// (0 as "0") except in the lanes that keep marks: a lane's zero digits as
// 0xFF bytes, the last digit left out; adding 1 to the lane carries through
// the run of them from its low end and stops at the first nonzero digit, so
// the run is what the sum clears. lead gets the blanks as 0xFF bytes.
LCG_AVX2_TARGET inline __m256i chars_of(__m256i x, __m256i keep, __m256i& lead) {
  const __m256i digits = digits_of(x);
  const __m256i zeros =
      _mm256_and_si256(_mm256_cmpeq_epi8(digits, _mm256_setzero_si256()), _mm256_set1_epi64x(0x00FFFFFFFFFFFFFF));
  lead = _mm256_andnot_si256(keep, _mm256_andnot_si256(_mm256_add_epi64(zeros, _mm256_set1_epi64x(1)), zeros));
  return _mm256_blendv_epi8(_mm256_add_epi8(digits, _mm256_set1_epi8('0')), _mm256_set1_epi8(' '), lead);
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
  __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
  __m256i keep = _mm256_setzero_si256();
  if constexpr (Signed || High) {
    // The magnitudes' low eight digits, and their parts above 10^8, in
    // registers (not through memory: a vector load of scalar stores stalls).
    std::int64_t low[4];
    for (int k = 0; k < 4; ++k) {
      t.negative[k] = Signed && v[k] < 0;
      const std::uint64_t m = t.negative[k] ? 0 - static_cast<std::uint64_t>(v[k]) : static_cast<std::uint64_t>(v[k]);
      t.high[k] = High ? static_cast<unsigned>(m / 100000000u) : 0;
      low[k] = static_cast<std::int64_t>(m - std::uint64_t{t.high[k]} * 100000000u);
    }
    x = _mm256_setr_epi64x(low[0], low[1], low[2], low[3]);
    if constexpr (High) {
      keep = _mm256_setr_epi64x(t.high[0] > 0 ? -1 : 0, t.high[1] > 0 ? -1 : 0, t.high[2] > 0 ? -1 : 0,
                                t.high[3] > 0 ? -1 : 0);
    }
  } else {
    for (int k = 0; k < 4; ++k) t.negative[k] = false, t.high[k] = 0;
  }
  __m256i lead;
  _mm256_store_si256(reinterpret_cast<__m256i*>(t.chars), chars_of(x, keep, lead));
  // A lane's blanks are a run from its low byte, and its last byte is never
  // one: their count is the first clear bit of its eight mask bits.
  const auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(lead));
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

LCG_AVX2_TARGET char* put_default(char* p, const std::int64_t* v, std::size_t n) {
  for (std::size_t i = 0; i < n; i += 4) {
    __m256i lead;
    const __m256i chars =
        chars_of(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i)), _mm256_setzero_si256(), lead);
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
