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
  // 100 and 10 hidden from the compiler, which would otherwise multiply by
  // shifts and adds: more instructions, on the ports the shuffles need.
  __m256i hundred = _mm256_set1_epi16(100), ten = _mm256_set1_epi16(10);
  asm("" : "+x"(hundred), "+x"(ten));
  for (int j = 0; j < N; ++j) a[j] = _mm256_srli_epi64(_mm256_mul_epu32(x[j], _mm256_set1_epi64x(109951163)), 40);
  for (int j = 0; j < N; ++j) b[j] = _mm256_sub_epi64(x[j], _mm256_mul_epu32(a[j], _mm256_set1_epi64x(10000)));
  for (int j = 0; j < N; ++j) x[j] = _mm256_or_si256(a[j], _mm256_slli_epi64(b[j], 32));  // quads
  for (int j = 0; j < N; ++j) a[j] = _mm256_srli_epi16(_mm256_mulhi_epu16(x[j], _mm256_set1_epi16(5243)), 3);
  for (int j = 0; j < N; ++j) b[j] = _mm256_sub_epi32(x[j], _mm256_mullo_epi16(a[j], hundred));
  for (int j = 0; j < N; ++j) x[j] = _mm256_or_si256(a[j], _mm256_slli_epi32(b[j], 16));  // pairs
  for (int j = 0; j < N; ++j) a[j] = _mm256_mulhi_epu16(x[j], _mm256_set1_epi16(6554));
  for (int j = 0; j < N; ++j) b[j] = _mm256_sub_epi16(x[j], _mm256_mullo_epi16(a[j], ten));
  for (int j = 0; j < N; ++j) x[j] = _mm256_or_si256(a[j], _mm256_slli_epi16(b[j], 8));  // digits
  for (int j = 0; j < N; ++j)
    a[j] = _mm256_and_si256(_mm256_cmpeq_epi8(x[j], _mm256_setzero_si256()), _mm256_set1_epi64x(0x00FFFFFFFFFFFFFF));
  for (int j = 0; j < N; ++j)
    lead[j] = _mm256_andnot_si256(keep[j], _mm256_andnot_si256(_mm256_add_epi64(a[j], _mm256_set1_epi64x(1)), a[j]));
  for (int j = 0; j < N; ++j)
    x[j] = _mm256_blendv_epi8(_mm256_add_epi8(x[j], _mm256_set1_epi8('0')), _mm256_set1_epi8(' '), lead[j]);
}

// Lines of short values (|v| < 10^10) in fields of up to 15 characters, one
// 16-byte shuffle a line. Each value's source is 16 bytes: its eight low
// characters (blanks before the first digit where it is below 10^8, all
// eight digits where it is not), then '-', the tens and ones digits of its
// part above 10^8, blanks and a line feed. A line is blanks, the sign, that
// part (from its first digit), the low characters from the first digit and
// the line feed, picked from the source by a mask; the bytes stored past the
// line are overwritten by the next one.
namespace short_line {

constexpr int SIGN = 8, TENS = 9, ONES = 10, BLANK = 11, FEED = 15;  // bytes of the source

// A value's code: its blanks (0..7), 8 if negative, 16 for each character
// of its part above 10^8.
constexpr unsigned CODES = 48;

// For a field width, each code's mask and its line's length with the line
// feed; before: blanks ahead of the field (the space after a line's
// number). A line fits its 16 bytes: before + max(width, 11) <= MAX_SHORT_WIDTH.
struct Lines {
  alignas(16) std::int8_t mask[CODES][16];
  std::uint8_t length[CODES];
  unsigned width, before;

  explicit Lines(unsigned width_, unsigned before_ = 0) : width(width_), before(before_) {
    for (unsigned code = 0; code < CODES; ++code) {
      // A value with a part above 10^8 has no blanks: no code has both.
      const unsigned negative = (code >> 3) & 1, head = code >> 4, blanks = head > 0 ? 0 : code & 7;
      const unsigned text = 8 - blanks + head + negative;
      const unsigned field = text > width ? text : width;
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
};

// The lines for a width and blanks before, made once in each thread while
// the shape stays the same: a batch is written in many calls of one shape,
// and making the table costs as much as formatting some hundreds of lines.
// (Its masks are read without relying on their alignment, which a thread's
// storage need not keep on every platform.)
inline const Lines& lines_for(unsigned width, unsigned before) {
  thread_local Lines kept(width, before);
  if (kept.width != width || kept.before != before) kept = Lines(width, before);
  return kept;
}

}  // namespace short_line

// Four values made ready for their lines: the sources (values 0 and 2 in
// even's lanes, 1 and 3 in odd's) and their codes (short_line::CODES), a
// byte each: values 0 and 1 in bytes 0 and 1, 2 and 3 in bytes 4 and 5.
struct Group {
  __m256i even, odd;
  std::uint64_t codes;
};

// 4 * N values, N groups' work interleaved (see chars_of). Signed: values
// may be negative; High: they may reach 10^8; Nine: they stay below 10^9.
template <bool Signed, bool High, bool Nine, int N>
LCG_AVX2_TARGET inline void groups_of(const std::int64_t* v, Group (&g)[N]) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i x[N], keep[N], code[N], prefix[N], lead[N];
  for (int j = 0; j < N; ++j) {
    x[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 4 * j));
    keep[j] = code[j] = zero;
    // Each value's eight bytes after its low characters: '-', the part
    // above 10^8, blanks, a line feed.
    prefix[j] = _mm256_set1_epi64x(0x0A2020202020202D);
  }
  if constexpr (Signed) {
    // |v| as (v ^ s) - s, s the sign's mask.
    for (int j = 0; j < N; ++j) {
      const __m256i negative = _mm256_cmpgt_epi64(zero, x[j]);
      x[j] = _mm256_sub_epi64(_mm256_xor_si256(x[j], negative), negative);
      code[j] = _mm256_and_si256(negative, _mm256_set1_epi64x(8));
    }
  }
  if constexpr (High && Nine) {
    // The digit above 10^8 as |v| * 1441151881 >> 57, with 1441151881 =
    // ceil(2^57 / 10^8): exact below 10^9 (the error 24144128 * 10^9 is
    // below 2^57).
    for (int j = 0; j < N; ++j) {
      const __m256i high = _mm256_srli_epi64(_mm256_mul_epu32(x[j], _mm256_set1_epi64x(1441151881)), 57);
      x[j] = _mm256_sub_epi64(x[j], _mm256_mul_epu32(high, _mm256_set1_epi64x(100000000)));
      keep[j] = _mm256_cmpgt_epi64(high, zero);
      // '-', (no tens), '0' + the digit, blanks, a line feed.
      prefix[j] = _mm256_add_epi64(_mm256_set1_epi64x(0x0A2020202030202D), _mm256_slli_epi64(high, 16));
      code[j] = _mm256_add_epi64(code[j], _mm256_and_si256(keep[j], _mm256_set1_epi64x(16)));
    }
  } else if constexpr (High) {
    // The part above 10^8 as (|v| >> 8) / 390625 (10^8 = 2^8 * 390625), the
    // quotient as t * 2882303762 >> 50, with 2882303762 = ceil(2^50 /
    // 390625): exact for t < 2^26 (the error 188626 * 2^26 is below 2^50),
    // and |v| >> 8 < 2^26 below 10^10. Its tens as h * 103 >> 10, exact
    // below 100.
    for (int j = 0; j < N; ++j) {
      const __m256i high =
          _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x[j], 8), _mm256_set1_epi64x(2882303762)), 50);
      x[j] = _mm256_sub_epi64(x[j], _mm256_mul_epu32(high, _mm256_set1_epi64x(100000000)));
      keep[j] = _mm256_cmpgt_epi64(high, zero);
      const __m256i tens = _mm256_srli_epi16(_mm256_mullo_epi16(high, _mm256_set1_epi64x(103)), 10);
      const __m256i ones = _mm256_sub_epi16(high, _mm256_mullo_epi16(tens, _mm256_set1_epi64x(10)));
      // '-', '0' + tens, '0' + ones, blanks, a line feed.
      prefix[j] = _mm256_add_epi64(_mm256_set1_epi64x(0x0A2020202030302D),
                                   _mm256_or_si256(_mm256_slli_epi64(tens, 8), _mm256_slli_epi64(ones, 16)));
      const __m256i sixteen = _mm256_set1_epi64x(16);
      const __m256i two = _mm256_cmpgt_epi64(tens, zero);
      code[j] = _mm256_add_epi64(code[j],
                                 _mm256_add_epi64(_mm256_and_si256(keep[j], sixteen), _mm256_and_si256(two, sixteen)));
    }
  }
  chars_of<N>(x, keep, lead);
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
LCG_AVX2_TARGET inline char* put_two(char* p, const short_line::Lines& lines, unsigned codes, __m128i first,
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
LCG_AVX2_TARGET inline char* put_group(char* p, const short_line::Lines& lines, const Group& g) {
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
LCG_AVX2_TARGET inline char* each_group(char* p, const std::int64_t* v, std::size_t n, Put put) {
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
LCG_AVX2_TARGET char* short_lines(char* p, const std::int64_t* v, std::size_t n, unsigned width) {
  const short_line::Lines& lines = short_line::lines_for(width, 0);
  return each_group<Signed, High, Nine>(
      p, v, n, [&](char* at, const Group& g) LCG_AVX2_TARGET { return put_group(at, lines, g); });
}

// The number of a line below 10^8 as a counter: its eight characters
// (leading zeros as '0') with the last in the lowest byte. Adding 1: each
// byte plus 0xC6 is 0xF6 + digit, so 0xC6 a byte and 1 added carry through
// the nines as decimal counting does; a byte that carried out holds its new
// digit (0..9) and gets 0x30, the others (0xF6 and up, their high bit set)
// get 0x30 - 0xF6, with no borrow between bytes. Reversed and shifted, the
// number's text from its first digit, first character in the lowest byte.
struct Counter {
  std::uint64_t reversed = 0;
  unsigned digits = 1;
  std::uint64_t number, next_power = 10;  // the last number, the next power of ten

  explicit Counter(std::uint64_t last) : number(last) {
    for (int i = 0; i < 8; ++i, last /= 10) reversed |= (last % 10 + '0') << (8 * i);
    for (; next_power <= number; next_power *= 10) ++digits;
  }
  // The text of the number k (1..9) after the last, reversed.
  std::uint64_t ahead(unsigned k) const {
    const std::uint64_t sum = reversed + 0xC6C6C6C6C6C6C6C6 + k;
    const std::uint64_t kept = (sum & 0x8080808080808080) >> 7;
    return sum + 0x3030303030303030 - kept * 0xF6;
  }
  // The text of the number k after the last (at most eight characters) at
  // p, which may reach the next power of ten; returns its end.
  char* put_ahead(char* p, unsigned k) {
    if (number + k == next_power) ++digits, next_power *= 10;
    fast_format::store_word(p, __builtin_bswap64(ahead(k)) >> (8 * (8 - digits)));
    return p + digits;
  }
};

// The counter's next four numbers in vector lanes, a 64-bit lane each in
// Counter::ahead's form. Adding k to a lane: each byte plus 0xC6 carries as
// in Counter::ahead; then a byte with its high bit set (no carry out) gets
// 0x30 - 0xF6, the others 0x30, a byte at a time (no carry between bytes),
// chosen by that bit (vpblendvb reads only it).
LCG_AVX2_TARGET inline __m256i add_to_texts(__m256i texts, __m256i k) {
  constexpr auto C6 = static_cast<long long>(0xC6C6C6C6C6C6C6C6);
  const __m256i sum = _mm256_add_epi64(texts, _mm256_add_epi64(k, _mm256_set1_epi64x(C6)));
  const __m256i kept = _mm256_set1_epi8(static_cast<char>(0x30 - 0xF6));
  return _mm256_add_epi8(sum, _mm256_blendv_epi8(_mm256_set1_epi8(0x30), kept, sum));
}

// The numbers 1..4 after counter's last.
LCG_AVX2_TARGET inline __m256i texts_ahead(const Counter& counter) {
  return add_to_texts(_mm256_set1_epi64x(static_cast<long long>(counter.reversed)), _mm256_setr_epi64x(1, 2, 3, 4));
}

// Each lane's text from its first digit, first character lowest: the bytes
// reversed and the leading zeros shifted out (shift: 8 * (8 - digits)).
LCG_AVX2_TARGET inline __m256i in_order(__m256i texts, __m128i shift) {
  const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                           7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  const __m256i ordered = _mm256_shuffle_epi8(texts, reverse);
  return _mm256_srl_epi64(ordered, shift);
}

// Line k of a group of four numbered lines: its number, from text (the low
// or the high half: the four numbers' texts, in order) or, when Check (the
// number may reach the next power of ten), from the counter; then the
// value's line, whose mask puts the space ahead of it.
template <bool Check>
LCG_AVX2_TARGET inline char* put_numbered_line(char* p, const short_line::Lines& lines, __m128i source, unsigned code,
                                               Counter& counter, unsigned k, __m128i text, bool high_half) {
  if constexpr (Check) {
    p = counter.put_ahead(p, k + 1);
  } else {
    if (high_half) {
      _mm_storeh_pi(reinterpret_cast<__m64*>(p), _mm_castsi128_ps(text));
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), text);
    }
    p += counter.digits;
  }
  const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lines.mask[code]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(source, mask));
  return p + lines.length[code];
}

// Four numbered lines; texts: their numbers, in order (unused when Check).
template <bool Check>
LCG_AVX2_TARGET inline char* put_numbered_group(char* p, const short_line::Lines& lines, const Group& g,
                                                Counter& counter, __m256i texts) {
  const __m128i low = _mm256_castsi256_si128(texts), high = _mm256_extracti128_si256(texts, 1);
  const auto code = [&](int k) { return static_cast<unsigned>(g.codes >> (k < 2 ? 8 * k : 8 * k + 16)) & 0xFF; };
  p = put_numbered_line<Check>(p, lines, _mm256_castsi256_si128(g.even), code(0), counter, 0, low, false);
  p = put_numbered_line<Check>(p, lines, _mm256_castsi256_si128(g.odd), code(1), counter, 1, low, true);
  p = put_numbered_line<Check>(p, lines, _mm256_extracti128_si256(g.even, 1), code(2), counter, 2, high, false);
  p = put_numbered_line<Check>(p, lines, _mm256_extracti128_si256(g.odd, 1), code(3), counter, 3, high, true);
  counter.number += 4;
  return p;
}

// The numbers' texts are counted in vector lanes (ahead: the group's four)
// while the group stays below the next power of ten; a group that may reach
// it takes the counter's checked steps, and the lanes start again from it.
template <bool Signed, bool High, bool Nine>
LCG_AVX2_TARGET char* numbered_lines(char* p, const std::int64_t* v, std::size_t n, std::uint64_t index) {
  const short_line::Lines& lines = short_line::lines_for(0, 1);
  Counter counter(index);
  __m256i ahead = texts_ahead(counter);
  __m128i shift = _mm_cvtsi32_si128(static_cast<int>(8 * (8 - counter.digits)));
  return each_group<Signed, High, Nine>(p, v, n, [&](char* at, const Group& g) LCG_AVX2_TARGET {
    if (counter.number + 4 < counter.next_power) {
      at = put_numbered_group<false>(at, lines, g, counter, in_order(ahead, shift));
      ahead = add_to_texts(ahead, _mm256_set1_epi64x(4));
    } else {
      counter = Counter(counter.number);
      at = put_numbered_group<true>(at, lines, g, counter, ahead);
      counter = Counter(counter.number);
      ahead = texts_ahead(counter);
      shift = _mm_cvtsi32_si128(static_cast<int>(8 * (8 - counter.digits)));
    }
    return at;
  });
}

// The default lines of 4 * N values: eight characters and a line feed each.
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

}  // namespace

// Values below 10^9 have one digit above 10^8 at most, which costs less.
char* put_short(char* p, const std::int64_t* v, std::size_t n, unsigned width, bool is_signed, bool high,
                bool under_1e9) {
  return fast_format::with_switches(is_signed, high, [&](auto s, auto h) {
    constexpr bool S = decltype(s)::value, H = decltype(h)::value;
    return H && under_1e9 ? short_lines<S, H, true>(p, v, n, width) : short_lines<S, H, false>(p, v, n, width);
  });
}

char* put_numbered(char* p, const std::int64_t* v, std::size_t n, std::int64_t index, bool is_signed, bool high,
                   bool under_1e9) {
  const auto last = static_cast<std::uint64_t>(index);
  return fast_format::with_switches(is_signed, high, [&](auto s, auto h) {
    constexpr bool S = decltype(s)::value, H = decltype(h)::value;
    return H && under_1e9 ? numbered_lines<S, H, true>(p, v, n, last) : numbered_lines<S, H, false>(p, v, n, last);
  });
}

LCG_AVX2_TARGET char* put_default(char* p, const std::int64_t* v, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) p = default_lines<2>(p, v + i);
  if (i < n) p = default_lines<1>(p, v + i);
  return p;
}

}  // namespace lcg_random::avx2

#endif
