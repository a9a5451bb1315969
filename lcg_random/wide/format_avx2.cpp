#include "wide/format_avx2.h"

#include <cassert>
#include <cstring>

#include "decimal.h"
#include "fast_format.h"
#include "wide/decimal_split.h"
#include "wide/intrinsics.h"

namespace lcg_random::avx2 {

ShortLines::ShortLines(unsigned width, unsigned before) : mask(), length() {
  for (unsigned code = 0; code < CODES; ++code) {
    // A value with a part above 10^8 has no blanks: no code has both.
    const unsigned negative = (code >> 3) & 1, head = code >> 4, blanks = head > 0 ? 0 : code & 7;
    const unsigned text = 8 - blanks + head + negative;
    const unsigned field = text > width ? text : width;
    assert(before + field + 1 <= 16);  // the line and its feed within one store
    std::int8_t* out = mask[code];
    unsigned at = 0;
    for (unsigned i = 0; i < before; ++i) out[at++] = BLANK;
    for (unsigned i = text; i < field; ++i) out[at++] = BLANK;
    if (negative) out[at++] = SIGN;
    if (head == 2) out[at++] = TENS;
    if (head > 0) out[at++] = ONES;
    for (unsigned i = head > 0 ? 0 : blanks; i < 8; ++i) out[at++] = static_cast<std::int8_t>(i);
    while (at < 16) out[at++] = FEED;
    length[code] = static_cast<std::uint8_t>(before + field + 1);
  }
}

}  // namespace lcg_random::avx2

#if LCG_HAVE_AVX2

namespace lcg_random::avx2 {

namespace {

using wide::BY_10;
using wide::BY_100;
using wide::BY_1E4;
using wide::BY_1E4_UNDER_1E9;
using wide::BY_1E8;
using wide::BY_1E8_UNDER_1E9;
using wide::quotient;
using wide::quotient_16;
using wide::remainder;
using wide::word_of;

// The eight characters of 4 * N values below 10^8 (N registers of four),
// the first character in a lane's lowest byte, leading zeros as blanks (0
// as "0") except in the lanes that keep marks; lead gets the blanks as 0xFF
// bytes. The N registers' work is interleaved step by step, so that the
// processor finds independent work early in each long chain.
//
// The digits: each split (decimal_split.h) puts the quotient in the low half
// and the remainder in the high half of a lane: by 10^4 in 64-bit lanes, by
// 100 in 32-bit lanes, by 10 in 16-bit lanes. The blanks: a lane's zero
// digits as 0xFF bytes, the last digit left out; adding 1 to the lane carries
// through the run of them from its low end and stops at the first nonzero
// digit, so the run is what the sum clears. Blank false: the leading zeros
// stay '0' (a caller that shifts them out). Quads true: x holds the values
// already split by 10^4 (a caller that splits a longer number so).
template <int N, bool Blank = true, bool Quads = false>
LCG_AVX2_INLINE void chars_of(__m256i (&x)[N], const __m256i (&keep)[N], __m256i (&lead)[N]) {
  __m256i a[N], b[N];
  // 100 and 10 hidden from the compiler, which would otherwise multiply by
  // shifts and adds: more instructions, on the ports the shuffles need.
  __m256i hundred = _mm256_set1_epi16(static_cast<short>(BY_100.divisor));
  __m256i ten = _mm256_set1_epi16(static_cast<short>(BY_10.divisor));
  asm("" : "+x"(hundred), "+x"(ten));
  if constexpr (!Quads) {
    for (int j = 0; j < N; ++j) a[j] = quotient<BY_1E4>(x[j]);
    for (int j = 0; j < N; ++j) b[j] = remainder<BY_1E4>(x[j], a[j]);
    for (int j = 0; j < N; ++j) x[j] = _mm256_or_si256(a[j], _mm256_slli_epi64(b[j], 32));  // quads
  }
  for (int j = 0; j < N; ++j) a[j] = quotient_16<BY_100>(x[j]);
  for (int j = 0; j < N; ++j) b[j] = _mm256_sub_epi32(x[j], _mm256_mullo_epi16(a[j], hundred));
  for (int j = 0; j < N; ++j) x[j] = _mm256_or_si256(a[j], _mm256_slli_epi32(b[j], 16));  // pairs
  for (int j = 0; j < N; ++j) a[j] = quotient_16<BY_10>(x[j]);
  for (int j = 0; j < N; ++j) b[j] = _mm256_sub_epi16(x[j], _mm256_mullo_epi16(a[j], ten));
  for (int j = 0; j < N; ++j) x[j] = _mm256_or_si256(a[j], _mm256_slli_epi16(b[j], 8));  // digits
  for (int j = 0; j < N; ++j)
    a[j] = _mm256_and_si256(_mm256_cmpeq_epi8(x[j], _mm256_setzero_si256()), _mm256_set1_epi64x(0x00FFFFFFFFFFFFFF));
  for (int j = 0; j < N; ++j)
    lead[j] = _mm256_andnot_si256(keep[j], _mm256_andnot_si256(_mm256_add_epi64(a[j], _mm256_set1_epi64x(1)), a[j]));
  for (int j = 0; j < N; ++j) {
    x[j] = _mm256_add_epi8(x[j], _mm256_set1_epi8('0'));
    if constexpr (Blank) x[j] = _mm256_blendv_epi8(x[j], _mm256_set1_epi8(' '), lead[j]);
  }
}

// The low eight digits of each value x below 10^9, whose part above 10^8 is
// high, split by 10^4 as chars_of splits them (its Quads): x / 10^4 less
// high * 10^4, and x % 10^4. Split from x alongside high, not from x less
// high * 10^8 after it: the lines wait on this chain of multiplications,
// and it is one multiplication shorter so.
LCG_AVX2_INLINE __m256i low_quads(__m256i x, __m256i high) {
  const __m256i above = quotient<BY_1E4_UNDER_1E9>(x);
  const __m256i below = remainder<BY_1E4>(x, above);
  return _mm256_or_si256(remainder<BY_1E4>(above, high), _mm256_slli_epi64(below, 32));
}

// Four values made ready for their lines as ShortLines' shuffles: the
// sources (values 0 and 2 in even's lanes, 1 and 3 in odd's) and their codes,
// a byte each: values 0 and 1 in bytes 0 and 1, 2 and 3 in bytes 4 and 5. A
// value's source is its eight low characters (blanks before the first digit
// where it is below 10^8, all eight digits where it is not), then '-', the
// tens and ones digits of its part above 10^8, blanks and a line feed; the
// bytes stored past a line are overwritten by the next one.
struct Group {
  __m256i even, odd;
  std::uint64_t codes;
};

// 4 * N values, N groups' work interleaved (see chars_of). Signed: values
// may be negative; High: they may reach 10^8; Nine: they stay below 10^9.
template <bool Signed, bool High, bool Nine, int N>
LCG_AVX2_INLINE void groups_of(const std::int64_t* v, Group (&g)[N]) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i x[N], keep[N], code[N], prefix[N], lead[N];
  for (int j = 0; j < N; ++j) {
    x[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 4 * j));
    keep[j] = code[j] = zero;
    // Each value's eight bytes after its low characters: '-', the part
    // above 10^8, blanks, a line feed.
    prefix[j] = _mm256_set1_epi64x(static_cast<long long>(word_of("-      \n")));
  }
  if constexpr (Signed) {
    // |v| as (v ^ s) - s, s the sign's mask. Below 10^8 it is the low half's
    // absolute value, one step: the high half then holds 0 or 1, which the
    // split by 10^4 (its multiplications read the low half, its remainder
    // is shifted into the high half) leaves out.
    for (int j = 0; j < N; ++j) {
      const __m256i negative = _mm256_cmpgt_epi64(zero, x[j]);
      if constexpr (High) {
        x[j] = _mm256_sub_epi64(_mm256_xor_si256(x[j], negative), negative);
      } else {
        x[j] = _mm256_abs_epi32(x[j]);
      }
      code[j] = _mm256_and_si256(negative, _mm256_set1_epi64x(8));
    }
  }
  if constexpr (High && Nine) {
    // The one digit above 10^8.
    for (int j = 0; j < N; ++j) {
      const __m256i high = quotient<BY_1E8_UNDER_1E9>(x[j]);
      x[j] = low_quads(x[j], high);
      keep[j] = _mm256_cmpgt_epi64(high, zero);
      // '-', (no tens), '0' + the digit, blanks, a line feed.
      prefix[j] = _mm256_add_epi64(_mm256_set1_epi64x(static_cast<long long>(word_of("- 0    \n"))),
                                   _mm256_slli_epi64(high, 16));
      code[j] = _mm256_add_epi64(code[j], _mm256_and_si256(keep[j], _mm256_set1_epi64x(16)));
    }
  } else if constexpr (High) {
    // The part above 10^8 (0..99) and its two digits.
    for (int j = 0; j < N; ++j) {
      const __m256i high = quotient<BY_1E8>(x[j]);
      x[j] = remainder<BY_1E8>(x[j], high);
      keep[j] = _mm256_cmpgt_epi64(high, zero);
      const __m256i tens = quotient_16<BY_10>(high);
      const __m256i ones = _mm256_sub_epi16(high, _mm256_mullo_epi16(tens, _mm256_set1_epi64x(10)));
      // '-', '0' + tens, '0' + ones, blanks, a line feed.
      prefix[j] = _mm256_add_epi64(_mm256_set1_epi64x(static_cast<long long>(word_of("-00    \n"))),
                                   _mm256_or_si256(_mm256_slli_epi64(tens, 8), _mm256_slli_epi64(ones, 16)));
      const __m256i sixteen = _mm256_set1_epi64x(16);
      const __m256i two = _mm256_cmpgt_epi64(tens, zero);
      code[j] = _mm256_add_epi64(code[j],
                                 _mm256_add_epi64(_mm256_and_si256(keep[j], sixteen), _mm256_and_si256(two, sixteen)));
    }
  }
  chars_of<N, true, High && Nine>(x, keep, lead);
  for (int j = 0; j < N; ++j) {
    // The blanks: a lane's 0xFF bytes, counted by summing their low bits.
    code[j] = _mm256_add_epi64(code[j], _mm256_sad_epu8(_mm256_and_si256(lead[j], _mm256_set1_epi8(1)), zero));
    // Bytes 0 and 8 of each 128-bit lane to its bytes 0 and 1, then the high
    // lane's first four bytes beside the low lane's.
    const __m256i packed = _mm256_permutevar8x32_epi32(
        _mm256_shuffle_epi8(code[j], _mm256_setr_epi8(0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                                      0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
        _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0));
    g[j].codes = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(packed)));
    g[j].even = _mm256_unpacklo_epi64(x[j], prefix[j]);
    g[j].odd = _mm256_unpackhi_epi64(x[j], prefix[j]);
  }
}

// Two lines: each its source's bytes picked by its code's mask, stored
// whole, the end moved by its length.
LCG_AVX2_INLINE char* put_two(char* p, const ShortLines& lines, unsigned codes, __m128i first,
                                     __m128i second) {
  const unsigned a = codes & 0xFF, b = (codes >> 8) & 0xFF;
  const __m128i mask_a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lines.mask[a]));
  const __m128i mask_b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lines.mask[b]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(first, mask_a));
  p += lines.length[a];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(second, mask_b));
  return p + lines.length[b];
}

// Four values' lines.
LCG_AVX2_INLINE char* put_group(char* p, const ShortLines& lines, const Group& g) {
  p = put_two(p, lines, static_cast<unsigned>(g.codes), _mm256_castsi256_si128(g.even), _mm256_castsi256_si128(g.odd));
  return put_two(p, lines, static_cast<unsigned>(g.codes >> 32), _mm256_extracti128_si256(g.even, 1),
                 _mm256_extracti128_si256(g.odd, 1));
}

// The lines of the n values (a multiple of 4) at p, a group at a time by
// put(p, group), which returns the lines' end; returns the end of the last.
// The next GROUPS groups are made ready before this GROUPS groups' lines are
// stored: where a line goes depends on the lengths before it, and work
// queued after those stores would wait for their addresses. (p goes from
// call to call by value: a pointer kept in memory would add a store and a
// load to each group's chain of lengths.)
constexpr int GROUPS = 4;
template <bool Signed, bool High, bool Nine, typename Put>
LCG_AVX2_INLINE char* each_group(char* p, const std::int64_t* v, std::size_t n, Put put) {
  std::size_t i = 0;
  if (n >= 4 * GROUPS) {
    Group g[GROUPS];
    groups_of<Signed, High, Nine, GROUPS>(v, g);
    for (i = 4 * GROUPS; i + 4 * GROUPS <= n; i += 4 * GROUPS) {
      Group next[GROUPS];
      groups_of<Signed, High, Nine, GROUPS>(v + i, next);
      for (int j = 0; j < GROUPS; ++j) p = put(p, g[j]);
      for (int j = 0; j < GROUPS; ++j) g[j] = next[j];
    }
    for (int j = 0; j < GROUPS; ++j) p = put(p, g[j]);
  }
  for (; i < n; i += 4) {
    Group g[1];
    groups_of<Signed, High, Nine, 1>(v + i, g);
    p = put(p, g[0]);
  }
  return p;
}

template <bool Signed, bool High, bool Nine>
LCG_AVX2_TARGET char* short_lines(char* p, const std::int64_t* v, std::size_t n, const ShortLines& lines) {
  return each_group<Signed, High, Nine>(
      p, v, n, [&](char* at, const Group& g) LCG_AVX2_INLINE_LAMBDA { return put_group(at, lines, g); });
}

// The numbers of lines below 10^8, counted in vector lanes: a number's
// eight characters (leading zeros as '0') in a 64-bit lane, the last in the
// lowest byte. Adding k: with CHAR_TO_BIASED added, each byte holds its digit
// + DIGIT_BIAS (decimal_split.h), so k added carries through the nines as
// decimal counting does; then a byte that carried out holds its new digit
// (0..9) and gets '0', the others (DIGIT_BIAS and up, their high bit set)
// get '0' - DIGIT_BIAS, a byte at a time (no carry between bytes), chosen
// by that bit (vpblendvb reads only it).
LCG_AVX2_INLINE __m256i add_to_texts(__m256i texts, __m256i k) {
  const __m256i to_biased = _mm256_set1_epi8(static_cast<char>(wide::CHAR_TO_BIASED));
  const __m256i sum = _mm256_add_epi64(texts, _mm256_add_epi64(k, to_biased));
  const __m256i kept = _mm256_set1_epi8(static_cast<char>('0' - wide::DIGIT_BIAS));
  return _mm256_add_epi8(sum, _mm256_blendv_epi8(_mm256_set1_epi8('0'), kept, sum));
}

// The texts of the four numbers after last, a lane each.
LCG_AVX2_TARGET __m256i texts_after(std::uint64_t last) {
  std::uint64_t reversed = 0;
  for (int i = 0; i < 8; ++i, last /= 10) reversed |= (last % 10 + '0') << (8 * i);
  return add_to_texts(_mm256_set1_epi64x(static_cast<long long>(reversed)), _mm256_setr_epi64x(1, 2, 3, 4));
}

// The shift that drops the leading zeros of a number of d (1..8) digits
// from its eight characters.
inline int zeros_shift(unsigned d) {
  assert(d >= 1 && d <= 8);
  return static_cast<int>(8 * (8 - d));
}

// Each lane's text from its first digit, first character lowest: the bytes
// reversed and the leading zeros shifted out (shift: zeros_shift).
LCG_AVX2_INLINE __m256i in_order(__m256i texts, __m128i shift) {
  const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                           7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  const __m256i ordered = _mm256_shuffle_epi8(texts, reverse);
  return _mm256_srl_epi64(ordered, shift);
}

// Four numbered lines, numbers last + 1 .. last + 4: each its number, then
// the value's line, whose mask puts the space ahead of it. texts: the four
// numbers in order (in_order), all of digits digits, or, when Check (they do
// not all have as many digits), in the lanes' form, each put in order here
// with its own digits.
template <bool Check>
LCG_AVX2_INLINE char* put_numbered_group(char* p, const ShortLines& lines, const Group& g, std::uint64_t last,
                                         unsigned digits, __m256i texts) {
  std::uint64_t text[4];
  if constexpr (Check) _mm256_storeu_si256(reinterpret_cast<__m256i*>(text), texts);
  const __m128i low = _mm256_castsi256_si128(texts), high = _mm256_extracti128_si256(texts, 1);
  const auto line = [&](unsigned k, __m128i source) LCG_AVX2_INLINE_LAMBDA {
    if constexpr (Check) {
      const unsigned d = decimal_length(last + k + 1);
      fast_format::store_word(p, __builtin_bswap64(text[k]) >> zeros_shift(d));
      p += d;
    } else {
      if (k & 1) {
        _mm_storeh_pi(reinterpret_cast<__m64*>(p), _mm_castsi128_ps(k < 2 ? low : high));
      } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), k < 2 ? low : high);
      }
      p += digits;
    }
    const unsigned code = static_cast<unsigned>(g.codes >> (k < 2 ? 8 * k : 8 * k + 16)) & 0xFF;
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lines.mask[code]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(source, mask));
    p += lines.length[code];
  };
  line(0, _mm256_castsi256_si128(g.even));
  line(1, _mm256_castsi256_si128(g.odd));
  line(2, _mm256_extracti128_si256(g.even, 1));
  line(3, _mm256_extracti128_si256(g.odd, 1));
  return p;
}

// n lines numbered from index + 1 (index + n < 10^8: eight digits at most),
// the values' lines from lines (numbered: a blank before each).
template <bool Signed, bool High, bool Nine>
LCG_AVX2_TARGET char* numbered_lines(char* p, const std::int64_t* v, std::size_t n, std::uint64_t index,
                                     const ShortLines& lines) {
  assert(index + n < 100000000);
  std::uint64_t last = index;           // the last number written
  unsigned digits = decimal_length(index + 1);  // the next number's
  __m256i ahead = texts_after(index);   // the next group's numbers
  __m128i shift = _mm_cvtsi32_si128(zeros_shift(digits));
  return each_group<Signed, High, Nine>(p, v, n, [&](char* at, const Group& g) LCG_AVX2_INLINE_LAMBDA {
    if (decimal_length(last + 4) == digits) {
      at = put_numbered_group<false>(at, lines, g, last, digits, in_order(ahead, shift));
    } else {
      at = put_numbered_group<true>(at, lines, g, last, digits, ahead);
      digits = decimal_length(last + 5);
      shift = _mm_cvtsi32_si128(zeros_shift(digits));
    }
    last += 4;
    ahead = add_to_texts(ahead, _mm256_set1_epi64x(4));
    return at;
  });
}

// Lines of 8 * pairs values, a pair of groups at a time: make(v, ready)
// makes a pair ready, put(p, ready) stores its lines and returns their end.
// The next pair's digit chain, which is long, is made before this pair's
// lines are stored, so that the processor has it in view early (as
// each_group does for the table's lines).
template <typename Ready, typename Make, typename Put>
LCG_AVX2_INLINE char* pairs_ahead(char* p, const std::int64_t* v, std::size_t pairs, Make make, Put put) {
  if (pairs == 0) return p;
  Ready ready;
  make(v, ready);
  for (std::size_t k = 1; k < pairs; ++k) {
    Ready next;
    make(v + 8 * k, next);
    p = put(p, ready);
    ready = next;
  }
  return put(p, ready);
}

// Numbered lines of values below 10^8 whose numbers have d <= 7 digits, a
// line in two stores and no table: "i v" as one 16-byte store (the number's
// text in order, a space, then the value's digits from the first and
// zeros, joined by one byte shuffle) at the line's start, and the line feed
// as a byte at the line's end, where the zeros may have gone; the next
// line's stores come after. A line ends within 17 bytes, and a store within
// 12 past the end.
namespace compact {

// What depends on the numbers' digits d.
struct Digits {
  // A line's first 16 bytes from a number's text (spaced_texts: last digit
  // first, a space as byte 7) in bytes 0..7 and its value's digits in
  // bytes 8..15: d digits in order, the space, the value.
  __m256i join;
  std::uint64_t lengths;  // d + 10, a line whose value has eight digits, in each byte

  LCG_AVX2_TARGET explicit Digits(unsigned d) : lengths((d + 10) * 0x0101010101010101u) {
    constexpr std::uint8_t ZERO = 0x80;  // a shuffle index that gives 0
    alignas(32) std::uint8_t mask[32];
    for (unsigned i = 0; i < 16; ++i) {
      const unsigned value_byte = i - d - 1;  // for i > d
      mask[i] = mask[16 + i] =
          static_cast<std::uint8_t>(i < d ? d - 1 - i : i == d ? 7 : value_byte < 8 ? 8 + value_byte : ZERO);
    }
    join = _mm256_load_si256(reinterpret_cast<const __m256i*>(mask));
  }
};

// 4 * N values for their lines: each one's digits from the first in a
// 64-bit lane of digits[j] (zeros after), and their leading zeros b, line
// k's in byte k of blanks. The characters come from chars_of, whose leading
// zeros are a lane's first b bytes: shifted right by 8b, they leave the
// digits.
template <int N>
struct Values {
  __m256i digits[N];
  std::uint64_t blanks;
};

template <int N>
LCG_AVX2_INLINE void values_of(const std::int64_t* v, Values<N>& out) {
  static_assert(N == 1 || N == 2, "eight lines' blanks fill the word");
  const __m256i zero = _mm256_setzero_si256();
  __m256i x[N], keep[N], lead[N];
  for (int j = 0; j < N; ++j) {
    x[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 4 * j));
    keep[j] = zero;
  }
  chars_of<N, false>(x, keep, lead);
  __m256i packed = zero;
  for (int j = 0; j < N; ++j) {
    // 8b: the leading zeros' 0xFF bytes, 8 each, summed.
    const __m256i b8 = _mm256_sad_epu8(_mm256_and_si256(lead[j], _mm256_set1_epi8(8)), zero);
    out.digits[j] = _mm256_srlv_epi64(x[j], b8);
    // Lines 0 and 1's 8b to bytes 4j and 4j + 1 of the low half, 2 and 3's
    // to bytes 4j + 2 and 4j + 3 of the high half.
    const __m256i to = j == 0 ? _mm256_setr_epi8(0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                                 -1, -1, 0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)
                              : _mm256_setr_epi8(-1, -1, -1, -1, 0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                                 -1, -1, -1, -1, -1, -1, 0, 8, -1, -1, -1, -1, -1, -1, -1, -1);
    packed = _mm256_or_si256(packed, _mm256_shuffle_epi8(b8, to));
  }
  const __m128i both = _mm_or_si128(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1));
  // 8b to b: no bits cross bytes.
  out.blanks = static_cast<std::uint64_t>(_mm_cvtsi128_si64(both)) >> 3;
}

// The 4 * N lines, numbered from the numbers' texts (spaced_texts' form,
// advanced by 4 * N here).
template <int N>
LCG_AVX2_INLINE char* put_lines(char* p, const Values<N>& g, const Digits& digits, __m256i& texts) {
  // The lines' lengths summed into their starts, line k's in byte k (no
  // byte exceeds 8 * 17), and all of them into the last byte of the total.
  const std::uint64_t lengths = (N == 2 ? digits.lengths : digits.lengths & 0xFFFFFFFFu) - g.blanks;
  const std::uint64_t starts = lengths * 0x0101010101010100u;
  const std::size_t total = (lengths * 0x0101010101010101u) >> 56;
  const auto at = [starts](int k) -> std::size_t { return (starts >> (8 * k)) & 0xFF; };
  const auto line = [&](int k, __m128i text) LCG_AVX2_INLINE_LAMBDA {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + at(k)), text);
    p[(k + 1 < 4 * N ? at(k + 1) : total) - 1] = '\n';
  };
  for (int j = 0; j < N; ++j) {
    // Lines 4j and 4j + 2 from the unpacked low halves of each 128-bit
    // lane, 4j + 1 and 4j + 3 from the high halves.
    const __m256i even = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(texts, g.digits[j]), digits.join);
    const __m256i odd = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(texts, g.digits[j]), digits.join);
    texts = add_to_texts(texts, _mm256_set1_epi64x(4));
    line(4 * j, _mm256_castsi256_si128(even));
    line(4 * j + 1, _mm256_castsi256_si128(odd));
    line(4 * j + 2, _mm256_extracti128_si256(even, 1));
    line(4 * j + 3, _mm256_extracti128_si256(odd, 1));
  }
  return p + total;
}

// The texts of the four numbers after last (below 10^7), a lane each as
// texts_after's, with a space for the digit of 10^7: no carry reaches it,
// and add_to_texts keeps it.
LCG_AVX2_INLINE __m256i spaced_texts(std::uint64_t last) {
  const auto space = static_cast<long long>(std::uint64_t{'0' ^ ' '} << 56);
  return _mm256_xor_si256(texts_after(last), _mm256_set1_epi64x(space));
}

// Numbers below this take the compact lines.
constexpr std::uint64_t NUMBER_LIMIT = 10000000;

// n (a multiple of 4) lines of values 0..99999999 numbered from index + 1,
// index + n < NUMBER_LIMIT; lines: numbered_lines' table, for the group
// whose numbers gain a digit.
LCG_AVX2_TARGET char* numbered(char* p, const std::int64_t* v, std::size_t n, std::uint64_t index,
                               const ShortLines& lines) {
  assert(index + n < NUMBER_LIMIT);
  std::uint64_t last = index;  // the last number written
  unsigned d = decimal_length(last + 1);
  Digits digits(d);
  __m256i texts = spaced_texts(index);
  std::size_t i = 0;
  while (i < n) {
    // Pairs of groups while the numbers keep their digits, then one group.
    const std::uint64_t same = power_of_ten(d) - 1 - last;  // numbers after last with d digits
    std::size_t pairs = (n - i) / 8;
    if (pairs > same / 8) pairs = same / 8;
    const auto make = [](const std::int64_t* at, Values<2>& ready) LCG_AVX2_INLINE_LAMBDA { values_of<2>(at, ready); };
    const auto put = [&](char* at, const Values<2>& ready)
                         LCG_AVX2_INLINE_LAMBDA { return put_lines<2>(at, ready, digits, texts); };
    p = pairs_ahead<Values<2>>(p, v + i, pairs, make, put);
    i += 8 * pairs;
    last += 8 * pairs;
    if (i == n) break;
    if (decimal_length(last + 4) == d) {
      Values<1> g;
      values_of<1>(v + i, g);
      p = put_lines<1>(p, g, digits, texts);
    } else {
      // A group whose numbers gain a digit: the table's lines.
      p = numbered_lines<false, false, false>(p, v + i, 4, last, lines);
      d = decimal_length(last + 5);
      digits = Digits(d);
      texts = spaced_texts(last + 4);
    }
    last += 4;
    i += 4;
  }
  return p;
}

}  // namespace compact

// Lines of values 0..999999999 in fields of eight: a value below 10^8 is
// its eight characters and a line feed, one above is its digit above 10^8,
// its eight low digits and a line feed. Each line is one 16-byte store of
// ten bytes: a first byte, the eight characters and the feed, stored from
// the line's start where the first byte is that digit, and from the byte
// before it otherwise, where the first byte is the feed of the line before,
// written again.
namespace nine_digits {

// 4 * N values' ten bytes (group j's lines 0 and 2 in even[j]'s halves, 1
// and 3 in odd[j]'s), and which of them have the digit above 10^8 (bit k
// of heads[j] for line k).
template <int N>
struct Lines {
  __m256i even[N], odd[N];
  unsigned heads[N];
};

// That digit as in groups_of. The eight characters come from chars_of,
// which keeps the zeros of a value above 10^8.
template <int N>
LCG_AVX2_INLINE void lines_of(const std::int64_t* v, Lines<N>& out) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i x[N], keep[N], lead[N], head[N];
  for (int j = 0; j < N; ++j) {
    x[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 4 * j));
    head[j] = quotient<BY_1E8_UNDER_1E9>(x[j]);
    x[j] = low_quads(x[j], head[j]);
    keep[j] = _mm256_cmpgt_epi64(head[j], zero);
  }
  chars_of<N, true, true>(x, keep, lead);
  for (int j = 0; j < N; ++j) {
    // The first byte: '0' + the digit where there is one, else '\n' (the
    // digit is 0).
    const __m256i first = _mm256_add_epi64(_mm256_add_epi64(head[j], _mm256_set1_epi64x('\n')),
                                           _mm256_and_si256(keep[j], _mm256_set1_epi64x('0' - '\n')));
    const __m256i low = _mm256_or_si256(first, _mm256_slli_epi64(x[j], 8));
    const __m256i high = _mm256_or_si256(_mm256_srli_epi64(x[j], 56), _mm256_set1_epi64x('\n' << 8));
    out.even[j] = _mm256_unpacklo_epi64(low, high);
    out.odd[j] = _mm256_unpackhi_epi64(low, high);
    out.heads[j] = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(keep[j])));
  }
}

// Where lines 0 to 3 of a group end, a byte each, for each set of lines
// with the digit above 10^8; each line's ten bytes go 10 before its end.
struct Ends {
  std::uint32_t at[16];
  constexpr Ends() : at() {
    for (unsigned heads = 0; heads < 16; ++heads) {
      unsigned end = 0;
      for (unsigned k = 0; k < 4; ++k) {
        end += 9 + ((heads >> k) & 1);
        at[heads] |= end << (8 * k);
      }
    }
  }
};
inline constexpr Ends ENDS{};

// The byte before p is the feed of the line before: it is written again.
template <int N>
LCG_AVX2_INLINE char* put_lines(char* p, const Lines<N>& g) {
  for (int j = 0; j < N; ++j) {
    const std::uint32_t at = ENDS.at[g.heads[j]];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + (at & 0xFF) - 10), _mm256_castsi256_si128(g.even[j]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + ((at >> 8) & 0xFF) - 10), _mm256_castsi256_si128(g.odd[j]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + ((at >> 16) & 0xFF) - 10), _mm256_extracti128_si256(g.even[j], 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + (at >> 24) - 10), _mm256_extracti128_si256(g.odd[j], 1));
    p += at >> 24;
  }
  return p;
}

// n (a multiple of 4) lines. The first four are the table's lines (table:
// fields of eight), so that the byte before each later line is this call's
// feed.
LCG_AVX2_TARGET char* lines(char* p, const std::int64_t* v, std::size_t n, const ShortLines& table) {
  if (n == 0) return p;
  p = short_lines<false, true, true>(p, v, 4, table);
  const std::size_t pairs = (n - 4) / 8;
  const auto make = [](const std::int64_t* at, Lines<2>& ready) LCG_AVX2_INLINE_LAMBDA { lines_of<2>(at, ready); };
  const auto put = [](char* at, const Lines<2>& ready) LCG_AVX2_INLINE_LAMBDA { return put_lines<2>(at, ready); };
  p = pairs_ahead<Lines<2>>(p, v + 4, pairs, make, put);
  if (4 + 8 * pairs < n) {
    Lines<1> g;
    lines_of<1>(v + 4 + 8 * pairs, g);
    p = put_lines<1>(p, g);
  }
  return p;
}

}  // namespace nine_digits

// The default lines of 4 * N values: eight characters and a line feed each.
template <int N>
LCG_AVX2_INLINE char* default_lines(char* p, const std::int64_t* v) {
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

}  // namespace

// Calls f with Signed, High and Nine as types. Nine (values below 10^9:
// one digit above 10^8 at most, which costs less) only where High.
template <typename F>
auto with_shape(wide::Shape shape, F f) {
  return fast_format::with_switches(shape.is_signed, shape.high, [&](auto s, auto h) {
    if constexpr (decltype(h)::value) return shape.under_1e9 ? f(s, h, std::true_type()) : f(s, h, std::false_type());
    else return f(s, h, std::false_type());
  });
}

LCG_AVX2_TARGET char* Formatter::put_default(char* p, [[maybe_unused]] const char* end, const std::int64_t* v,
                                             std::size_t n) {
  assert(n % LIMITS.group == 0 && static_cast<std::size_t>(end - p) >= LIMITS.room(n, LIMITS.default_line));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) p = default_lines<2>(p, v + i);
  if (i < n) p = default_lines<1>(p, v + i);
  return p;
}

char* Formatter::put_short(char* p, [[maybe_unused]] const char* end, const std::int64_t* v, std::size_t n,
                           const Layout& layout, wide::Shape shape) {
  assert(n % LIMITS.group == 0 && static_cast<std::size_t>(end - p) >= LIMITS.room(n, LIMITS.short_line));
  assert(layout.width <= LIMITS.max_width);
  if (!shape.is_signed && shape.high && shape.under_1e9 && layout.width == 8)
    return nine_digits::lines(p, v, n, layout.lines);
  return with_shape(shape, [&](auto s, auto h, auto nine) {
    return short_lines<decltype(s)::value, decltype(h)::value, decltype(nine)::value>(p, v, n, layout.lines);
  });
}

char* Formatter::put_numbered(char* p, [[maybe_unused]] const char* end, const std::int64_t* v, std::size_t n,
                              std::uint64_t index, const Layout& layout, wide::Shape shape) {
  assert(n % LIMITS.group == 0 && static_cast<std::size_t>(end - p) >= LIMITS.room(n, LIMITS.numbered_line));
  assert(index + n < LIMITS.index_limit);
  if (!shape.is_signed && !shape.high && index + 4 < compact::NUMBER_LIMIT) {
    // The compact lines while the numbers stay below their limit.
    std::size_t k = (compact::NUMBER_LIMIT - 1 - index) / 4 * 4;
    if (k > n) k = n;
    p = compact::numbered(p, v, k, index, layout.numbered);
    v += k, n -= k, index += k;
  }
  if (n == 0) return p;
  return with_shape(shape, [&](auto s, auto h, auto nine) {
    return numbered_lines<decltype(s)::value, decltype(h)::value, decltype(nine)::value>(p, v, n, index,
                                                                                        layout.numbered);
  });
}

}  // namespace lcg_random::avx2

#endif
