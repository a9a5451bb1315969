#include "wide/format_avx512.h"

#include <cassert>

#include "decimal.h"
#include "fast_format.h"
#include "wide/decimal_split.h"
#include "wide/intrinsics.h"

#if LCG_HAVE_AVX512

namespace lcg_random::avx512 {

namespace {

using wide::BY_10;
using wide::BY_100;
using wide::BY_1E4;
using wide::BY_1E4_UNDER_1E9;
using wide::BY_1E8;
using wide::BY_1E8_UNDER_1E9;
using wide::quotient;
using wide::quotient_16;

constexpr long long BYTES_01 = 0x0101010101010101;

// Eight values as text: each lane's low eight digits as eight characters
// (first in the lowest byte) and a prefix of eight more that ends in the
// sign and the digits above 10^8; the value is what follows the spaces of
// prefix bytes 1..7 then digits, and prefix byte 0 is the separator.
struct Text {
  __m512i digits;  // the low eight digits, leading zeros as spaces when nothing stands before them
  __m512i prefix;  // byte 0 the separator, then spaces, the sign, the one or two digits above 10^8
};

// Multipliers that split a number and place its two parts in one step:
// x * 2^s + h * (1 - d * 2^s) = h + (x - d*h) * 2^s, with h = x / d, in
// lanes of 64, 32 and 16 bits. Hidden from the optimiser, which would turn
// each multiplication into more vector work of shifts and adds. Made once
// before a loop.
struct Multipliers {
  __m512i quads, pairs, digits;
};
LCG_AVX512_INLINE Multipliers multipliers() {
  Multipliers m{_mm512_set1_epi64(1 - (static_cast<long long>(BY_1E4.divisor) << 32)),
                _mm512_set1_epi32(1 - (static_cast<int>(BY_100.divisor) << 16)),
                _mm512_set1_epi16(static_cast<short>(1 - (static_cast<int>(BY_10.divisor) << 8)))};
  asm("" : "+v"(m.quads), "+v"(m.pairs), "+v"(m.digits));
  return m;
}

// Bit 7 of each lane's group of eight in a byte mask; spread_sign turns a
// lane's bit 7 into its whole group.
constexpr std::uint64_t TOPS = 0x8080808080808080u;
LCG_AVX512_INLINE std::uint64_t spread_sign(std::uint64_t tops) { return tops | (tops - (tops >> 7)); }

// A lane's leading zeros, given its zero digits (bit 7 of each group, the
// last digit, left out so that no carry leaves a lane): the run of them from
// the lane's low end.
LCG_AVX512_INLINE std::uint64_t leading(std::uint64_t zeros) {
  zeros &= ~TOPS;
  return zeros & ~(zeros + static_cast<std::uint64_t>(BYTES_01));
}

// The leading zeros of each lane's digits (0..9, a byte each).
LCG_AVX512_INLINE std::uint64_t leading_zeros(__m512i digits) { return leading(_mm512_testn_epi8_mask(digits, digits)); }

// Each lane's bit of a lane mask as its eight bits of a byte mask.
LCG_AVX512_INLINE std::uint64_t lane_bytes(__mmask8 lanes) { return _pdep_u64(lanes, BYTES_01) * 0xFF; }

// The characters of digits (0..9, a byte each), the bytes in blanks as
// blanks.
LCG_AVX512_INLINE __m512i blanked_chars(__m512i digits, std::uint64_t blanks) {
  return _mm512_mask_mov_epi8(_mm512_add_epi8(digits, _mm512_set1_epi8('0')), blanks, _mm512_set1_epi8(' '));
}

// The eight decimal digits (0..9, the first in the lowest byte) of each
// lane's value below 10^8: two groups of four digits, each group as two
// pairs, each pair as two digits, the quotient in a lane's low half, the
// remainder in its high half.
LCG_AVX512_INLINE __m512i digits_of_quads(__m512i quads, const Multipliers& k) {
  const __m512i hundreds = quotient_16<BY_100>(quads);
  const __m512i pairs = _mm512_add_epi32(_mm512_slli_epi32(quads, 16), _mm512_mullo_epi32(hundreds, k.pairs));
  const __m512i tens = quotient_16<BY_10>(pairs);
  return _mm512_add_epi16(_mm512_slli_epi16(pairs, 8), _mm512_mullo_epi16(tens, k.digits));
}
// x split by 10^4 (R, exact over x's range) as digits_of_quads takes it: the
// quotient in a lane's low half, the remainder in its high half.
template <wide::Reciprocal R>
LCG_AVX512_INLINE __m512i quads_of(__m512i x, const Multipliers& k) {
  static_assert(R.divisor == BY_1E4.divisor);
  return _mm512_add_epi64(_mm512_slli_epi64(x, 32), _mm512_mullo_epi64(quotient<R>(x), k.quads));
}
LCG_AVX512_INLINE __m512i digits_of(__m512i low, const Multipliers& k) {
  return digits_of_quads(quads_of<BY_1E4>(low, k), k);
}

// The same of x - high * 10^8 for values x below 10^9, high = x / 10^8:
// split by 10^4 from x alongside high (x / 10^4 less high * 10^4, and x %
// 10^4), not from x less high * 10^8 after it, which puts one more
// multiplication on the chain the lines wait on.
LCG_AVX512_INLINE __m512i low_digits_of(__m512i x, __m512i high, const Multipliers& k) {
  return digits_of_quads(_mm512_sub_epi64(quads_of<BY_1E4_UNDER_1E9>(x, k),
                                          _mm512_mul_epu32(high, _mm512_set1_epi64(static_cast<long long>(BY_1E4.divisor)))),
                         k);
}

// Each byte of a lane a blank, or, where the lane is negative, the sign: what
// goes before a signed value's first digit.
LCG_AVX512_INLINE __m512i sign_or_blank(__m512i v) {
  constexpr int A_AND_B_OR_C = 0xEA;  // ' ' | 0x0D is '-'
  return _mm512_ternarylogic_epi64(_mm512_srai_epi64(v, 63), _mm512_set1_epi8(0x0D), _mm512_set1_epi8(' '), A_AND_B_OR_C);
}

// The text of eight values; Signed: values may be negative, High: |v| may
// reach 10^8 (it stays below 10^10), Nine: |v| stays below 10^9.
template <bool Signed, bool High, bool Nine = false>
LCG_AVX512_INLINE Text text_of(__m512i v, long long separator, const Multipliers& k) {
  const __m512i zero = _mm512_setzero_si512();
  [[maybe_unused]] const __m512i sign = Signed ? sign_or_blank(v) : zero;
  const __m512i magnitude = Signed ? _mm512_abs_epi64(v) : v;
  __m512i high = zero;
  __m512i digits;
  if constexpr (High && Nine) {
    high = quotient<BY_1E8_UNDER_1E9>(magnitude);
    digits = low_digits_of(magnitude, high, k);
  } else if constexpr (High) {
    high = quotient<BY_1E8>(magnitude);
    digits = digits_of(
        _mm512_sub_epi64(magnitude, _mm512_mul_epu32(high, _mm512_set1_epi64(static_cast<long long>(BY_1E8.divisor)))), k);
  } else {
    digits = digits_of(magnitude, k);
  }

  __m512i prefix = _mm512_set1_epi64(0x2020202020202000 | separator);
  if constexpr (Signed && !High) {
    // The same text with the leading zeros as bytes of 0xFF in the lanes,
    // not as a byte mask: the mask's way, through general registers and
    // back, took a fifth of these lines' time.
    const __m512i all_but_last = _mm512_set1_epi64(0x00FFFFFFFFFFFFFF);
    const __m512i zeros = _mm512_and_si512(_mm512_movm_epi8(_mm512_testn_epi8_mask(digits, digits)), all_but_last);
    // A lane's run of 0xFF bytes from its low end: z & ~(z + 1).
    const __m512i lead = _mm512_andnot_si512(_mm512_add_epi64(zeros, _mm512_set1_epi64(1)), zeros);
    const __m512i last_blank = _mm512_andnot_si512(_mm512_srli_epi64(lead, 8), lead);
    constexpr int A_B_OR_C = 0xCA;  // ternary logic: a ? b : c, bit by bit
    // The sign ends the prefix where the digits leave no blank: byte 7
    // keeps its blank only where byte 0 of lead is set.
    const __m512i keep_prefix = _mm512_or_si512(_mm512_slli_epi64(lead, 56), all_but_last);
    prefix = _mm512_ternarylogic_epi64(keep_prefix, prefix, sign, A_B_OR_C);
    const __m512i chars = _mm512_ternarylogic_epi64(lead, _mm512_set1_epi8(' '), _mm512_add_epi8(digits, _mm512_set1_epi8('0')),
                                                    A_B_OR_C);
    return {_mm512_ternarylogic_epi64(last_blank, sign, chars, A_B_OR_C), prefix};
  }
  if constexpr (!Signed && High && Nine) {
    // Below 10^9, high is one digit. Where it is 0, the low digits' leading
    // zeros are blanks and so is the prefix's last byte; else every low
    // digit stands, after high's. In vector lanes, as for signed values.
    const __mmask8 below_1e8 = _mm512_cmpeq_epi64_mask(high, zero);
    const __m512i zeros = _mm512_maskz_and_epi64(below_1e8, _mm512_movm_epi8(_mm512_testn_epi8_mask(digits, digits)),
                                                 _mm512_set1_epi64(0x00FFFFFFFFFFFFFF));
    const __m512i lead = _mm512_andnot_si512(_mm512_add_epi64(zeros, _mm512_set1_epi64(1)), zeros);
    // The prefix's last byte: ' ' + 0x10 + d is d's character.
    static_assert(' ' + 0x10 == '0');
    prefix = _mm512_mask_add_epi64(prefix, static_cast<__mmask8>(~below_1e8), prefix,
                                   _mm512_slli_epi64(_mm512_add_epi64(high, _mm512_set1_epi64(0x10)), 56));
    constexpr int A_B_OR_C = 0xCA;
    return {_mm512_ternarylogic_epi64(lead, _mm512_set1_epi8(' '), _mm512_add_epi8(digits, _mm512_set1_epi8('0')), A_B_OR_C),
            prefix};
  }
  // Leading zeros become blanks; above 10^8 the low digits keep their zeros:
  // high in every byte of its lane hides them.
  const __m512i tested =
      High ? _mm512_or_si512(digits, _mm512_shuffle_epi8(high, _mm512_setr_epi64(0, 0x0808080808080808, 0, 0x0808080808080808, 0,
                                                                                 0x0808080808080808, 0, 0x0808080808080808)))
           : digits;
  const std::uint64_t lead = leading(_mm512_testn_epi8_mask(tested, tested));
  if constexpr (High) {
    // The one or two digits above 10^8 end the prefix, looked up by index
    // in a table: index 0 is a blank, 1..9 the digits, 16..25 the digits
    // from 0. Byte 6 takes high / 10 (blank at 0), byte 7 high % 10 (blank
    // only when high is 0, through the 16 added for high >= 1).
    const __m512i at_least_1 = _mm512_min_epu64(high, _mm512_set1_epi64(1));
    __m512i index;
    if constexpr (Nine) {
      index = _mm512_slli_epi64(_mm512_add_epi64(_mm512_slli_epi64(at_least_1, 4), high), 56);
    } else {
      // high / 10 in byte 0, high % 10 (+ 16) in byte 1, then to bytes 6, 7.
      const __m512i tens = quotient_16<BY_10>(high);
      index = _mm512_add_epi16(_mm512_slli_epi16(high, 8), _mm512_mullo_epi16(tens, k.digits));
      index = _mm512_slli_epi64(_mm512_add_epi64(index, _mm512_slli_epi64(at_least_1, 12)), 48);
    }
    alignas(64) static constexpr auto table = [] {
      struct { char b[64]; } t{};
      for (int i = 0; i < 64; ++i) t.b[i] = ' ';
      for (int d = 1; d <= 9; ++d) t.b[d] = static_cast<char>('0' + d);
      for (int d = 0; d <= 9; ++d) t.b[16 + d] = static_cast<char>('0' + d);
      return t;
    }();
    prefix = _mm512_add_epi64(_mm512_permutexvar_epi8(index, _mm512_load_si512(table.b)),
                              _mm512_set1_epi64(separator - ' '));
    if constexpr (Signed) {
      // The sign over the prefix's last blank, where the digits have none
      // (which includes every value from 10^8): lead's bit 0 moved to 7.
      const std::uint64_t blank = _mm512_cmpeq_epi8_mask(prefix, _mm512_set1_epi8(' ')) | ~(TOPS | TOPS >> 1);
      const std::uint64_t last_blank = blank & ~((blank >> 1) & ~TOPS);
      prefix = _mm512_mask_mov_epi8(prefix, last_blank & ~spread_sign(lead << 7 & TOPS), sign);
    }
  }
  __m512i chars = blanked_chars(digits, lead);
  if constexpr (Signed) {
    // Else the sign goes over the last of the digits' blanks (a lane's
    // blanks start at its first byte; bit 7 of lead is never set).
    chars = _mm512_mask_mov_epi8(chars, lead & ~(lead >> 1), sign);
  }
  return {chars, prefix};
}

// Byte indexes that lay four lanes (first, first + 1, ...) out as slots of
// sixteen: prefix bytes 1..7, the eight digits, the separator.
constexpr int slot_source(int byte, int first) {
  const int lane = first + byte / 16;
  const int b = byte % 16;
  return b < 7 ? 64 + 8 * lane + 1 + b : b < 15 ? 8 * lane + (b - 7) : 64 + 8 * lane;
}

template <int First>
LCG_AVX512_INLINE __m512i slot_index() {
  alignas(64) static constexpr auto table = [] {
    struct { char b[64]; } t{};
    for (int i = 0; i < 64; ++i) t.b[i] = static_cast<char>(slot_source(i, First));
    return t;
  }();
  return _mm512_load_si512(table.b);
}

// Slots of lanes 0..3 and 4..7: each line right-aligned in its sixteen bytes.
LCG_AVX512_INLINE void slots(const Text& t, __m512i& s0, __m512i& s1) {
  s0 = _mm512_permutex2var_epi8(t.digits, slot_index<0>(), t.prefix);
  s1 = _mm512_permutex2var_epi8(t.digits, slot_index<4>(), t.prefix);
}

// Stores the bytes of s that mask keeps, in order; returns the new end. A
// caller that knows their count sooner than the mask gives it as length.
LCG_AVX512_INLINE char* compress_store(char* p, __mmask64 mask, __m512i s, unsigned length) {
  assert(length == _mm_popcnt_u64(mask));
  _mm512_storeu_si512(p, _mm512_maskz_compress_epi8(mask, s));
  return p + length;
}
LCG_AVX512_INLINE char* compress_store(char* p, __mmask64 mask, __m512i s) {
  return compress_store(p, mask, s, static_cast<unsigned>(_mm_popcnt_u64(mask)));
}

// A slot holds its line right-aligned after spaces, and no line has a space
// inside it; so the bytes to keep are the non-spaces of the used bytes, plus
// `always`: each slot's last ones up to the field's width, and a separator
// that is itself a space.
LCG_AVX512_INLINE __mmask64 kept(__m512i s, __mmask64 used, __mmask64 always) {
  return _mm512_mask_cmpneq_epi8_mask(used, s, _mm512_set1_epi8(' ')) | always;
}

// The last `bytes` (<= slot) of each of `count` slots of `slot` bytes laid
// end to end from byte 0.
constexpr std::uint64_t tails(unsigned slot, unsigned count, unsigned bytes) {
  std::uint64_t m = 0;
  for (unsigned i = 0; i < count; ++i)
    for (unsigned b = slot - bytes; b < slot; ++b) m |= std::uint64_t{1} << (slot * i + b);
  return m;
}

// Plain items, values of 0..99999999 with no sign or prefix, packed seven
// to a compress: each item is its eight characters (leading blanks) and a
// separator, nine bytes; seven vectors of eight items make eight vectors of
// seven, whose spaces a compress drops, against two compresses for every
// eight items in slots of sixteen.
struct Packed {
  // Byte indexes of output vector k into vectors 7k/8 and 7k/8 + 1 of the
  // seven; a separator's byte is the line feed itself, taken from the
  // table, not through the index (`permuted`); byte 63 is never kept.
  struct Table {
    char b[8][64];
  };
  static constexpr Table table() {
    Table t{};
    for (int k = 0; k < 8; ++k) {
      for (int b = 0; b < 63; ++b) {
        const int item = 7 * k + b / 9, first = 7 * k / 8, at = b % 9;
        t.b[k][b] = at < 8 ? static_cast<char>(64 * (item / 8 - first) + 8 * (item % 8) + at) : '\n';
      }
    }
    return t;
  }
  // The last `bytes` of each of the seven items (bytes <= 9); the
  // separators are tails(1).
  static constexpr std::uint64_t tails(unsigned bytes) { return avx512::tails(9, 7, bytes); }
  static constexpr std::uint64_t used = avx512::tails(9, 7, 9);
  static constexpr std::uint64_t permuted = ~avx512::tails(9, 7, 1);
};

// Writes the 56 items of t[0..7); field names the bytes kept whatever they
// hold (the separators and the width's blanks).
LCG_AVX512_INLINE char* pack_seven(char* p, const __m512i* t, __mmask64 field) {
  alignas(64) static constexpr Packed::Table table = Packed::table();
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const int first = 7 * k / 8;
    const __m512i c = _mm512_mask2_permutex2var_epi8(t[first], _mm512_load_si512(table.b[k]), Packed::permuted,
                                                     t[first < 6 ? first + 1 : 6]);
    p = compress_store(p, kept(c, Packed::used, field), c);
  }
  return p;
}

// Numbered lines, 56 at a time, each its number then its value as items of
// nine bytes (up to eight characters and a separator): seven items to a
// compress, sixteen compresses. Blanks are bytes of zero, which the compress
// drops, so that the separators (a space, a line feed) need no test of
// their own: they come from the table, not through the index. Vector k
// reads lanes of at most two groups of eight lines, the later `group[k]`
// and, in the lanes `earlier[k]`, the one before it; those lanes are the
// first group's last and the other lanes the second's first, so one blend
// of each kind (numbers, values) makes the two sources of its permute.
//
// A vector's length is worked out from the values' leading zeros, not from
// the compress's mask (length()): `numbers[k]` items of d + 1 bytes and the
// others of 9, less the leading zeros of the value lanes `later_values[k]`
// of group `group[k]` and `earlier_values[k]` of the group before (byte
// masks). The mask comes a permute and a test later, and stores whose
// addresses come that late cost a fifth of these lines' time, more or less
// with where the program lies in memory.
struct NumberedItems {
  static constexpr int GROUPS = 7, VECTORS = 16, LINES = 8 * GROUPS, ITEMS = 7;
  struct Table {
    char b[VECTORS][64];
    int group[VECTORS];
    unsigned earlier[VECTORS];
    unsigned numbers[VECTORS];
    std::uint64_t later_values[VECTORS], earlier_values[VECTORS];
  };
  // Numbers' lanes hold their digits last first (DecimalCount); values'
  // lanes theirs first first.
  static constexpr Table table() {
    Table t{};
    for (int k = 0; k < VECTORS; ++k) {
      t.group[k] = (7 * k + 6) / 2 / 8;
      for (int b = 0; b < 63; ++b) {
        const int item = 7 * k + b / 9, at = b % 9, line = item / 2, lane = line % 8;
        const bool number = item % 2 == 0;
        if (line / 8 != t.group[k]) t.earlier[k] |= 1u << lane;
        if (at == 0 && number) ++t.numbers[k];
        if (at == 0 && !number)
          (line / 8 == t.group[k] ? t.later_values[k] : t.earlier_values[k]) |= std::uint64_t{0xFF} << 8 * lane;
        t.b[k][b] = static_cast<char>(at == 8 ? (number ? ' ' : '\n') : number ? 8 * lane + 7 - at : 64 + 8 * lane + at);
      }
    }
    return t;
  }
  // Each vector's lanes of the earlier group lie above those of the later.
  static constexpr bool blends_apart() {
    const Table t = table();
    for (int k = 0; k < VECTORS; ++k) {
      unsigned later = 0;
      for (int b = 0; b < 63; ++b) {
        const int line = (7 * k + b / 9) / 2;
        if (line / 8 == t.group[k]) later |= 1u << line % 8;
      }
      if (t.earlier[k] != 0 && (t.group[k] == 0 || (t.earlier[k] & -t.earlier[k]) <= later)) return false;
    }
    return 2 * LINES == 7 * VECTORS && t.group[VECTORS - 1] == GROUPS - 1;
  }
  // The lengths count every line's number and value once, each value in the
  // group it lies in.
  static constexpr bool lengths_whole() {
    const Table t = table();
    unsigned numbers = 0, values = 0;
    std::uint64_t lanes[GROUPS] = {};
    for (int k = 0; k < VECTORS; ++k) {
      numbers += t.numbers[k];
      values += ITEMS - t.numbers[k];
      const int g = t.group[k];
      if ((lanes[g] & t.later_values[k]) != 0 || (g > 0 && (lanes[g - 1] & t.earlier_values[k]) != 0)) return false;
      lanes[g] |= t.later_values[k];
      if (g > 0) lanes[g - 1] |= t.earlier_values[k];
    }
    for (const std::uint64_t l : lanes)
      if (l != ~std::uint64_t{0}) return false;
    return numbers == LINES && values == LINES;
  }
  // The bytes that vector k keeps where the numbers have `digits` digits,
  // given each group's values' leading zeros (bare_text's lead).
  LCG_AVX512_INLINE static unsigned length(const Table& t, int k, unsigned digits, const std::uint64_t* lead) {
    const int g = t.group[k];
    unsigned bytes = t.numbers[k] * (digits + 1) + (ITEMS - t.numbers[k]) * 9 -
                     static_cast<unsigned>(_mm_popcnt_u64(lead[g] & t.later_values[k]));
    if (t.earlier_values[k] != 0) bytes -= static_cast<unsigned>(_mm_popcnt_u64(lead[g - 1] & t.earlier_values[k]));
    return bytes;
  }
  // Every character byte; byte 63 takes the table's 0 and is never kept.
  static constexpr std::uint64_t permuted = ~avx512::tails(9, 7, 1) & ~(std::uint64_t{1} << 63);
};
static_assert(NumberedItems::blends_apart() && NumberedItems::lengths_whole());

// Eight values of 0..99999999 as their eight characters, the leading zeros
// (lead, a byte mask) as bytes of zero (the last digit always a character).
struct BareText {
  __m512i chars;
  std::uint64_t lead;
};
LCG_AVX512_INLINE BareText bare_text(__m512i v, const Multipliers& k) {
  const __m512i digits = digits_of(v, k);
  // The characters in the lanes' own arithmetic, not by a move under lead:
  // lead's way to a mask register and back put both moves on the path to
  // the stores (2 % of these lines' time). In a lane, x = digits | 2^60 has
  // its lowest set bit in the first digit that is not 0, or, where all are
  // 0, at bit 4 of the last ('0' is 0x30, digits stay below 16); x | -x has
  // every bit from that one up, so (x | '0') & (x | -x), that is x | ('0' &
  // -x), is the characters from the first digit that is not 0 on, and zeros
  // before it.
  static_assert('0' == 0x30);
  const __m512i x = _mm512_or_si512(digits, _mm512_set1_epi64(std::int64_t{1} << 60));
  constexpr int A_OR_B_AND_C = 0xF8;
  const __m512i chars =
      _mm512_ternarylogic_epi64(x, _mm512_set1_epi8('0'), _mm512_sub_epi64(_mm512_setzero_si512(), x), A_OR_B_AND_C);
  return {chars, leading_zeros(digits)};
}

// Lines of S bytes (S - 9 of the prefix's last bytes, the eight digits,
// the separator), L = 64 / S to a compress: G groups of eight lines make O
// vectors of L. A vector's lines come from at most two groups, a and b,
// each permuted out of its digits and prefix, then blended.
template <int S>
struct Lines {
  static constexpr int L = 64 / S;
  static constexpr int G = S == 10 ? 3 : 5;  // lcm(8, L) / 8
  static constexpr int O = 8 * G / L;
  static_assert(S >= 10 && S <= 12 && O * L == 8 * G);
  struct Table {
    char a[O][64], b[O][64];
    std::uint64_t from_b[O];
  };
  static constexpr int group_a(int k) { return L * k / 8; }
  static constexpr Table table() {
    Table t{};
    for (int k = 0; k < O; ++k) {
      for (int c = 0; c < L * S; ++c) {
        const int line = L * k + c / S, at = c % S, lane = line % 8;
        const int from = at < S - 9 ? 64 + 8 * lane + 17 - S + at : at < S - 1 ? 8 * lane + at - (S - 9) : 64 + 8 * lane;
        if (line / 8 == group_a(k)) {
          t.a[k][c] = static_cast<char>(from);
        } else {
          t.b[k][c] = static_cast<char>(from);
          t.from_b[k] |= std::uint64_t{1} << c;
        }
      }
    }
    return t;
  }
  // The last `bytes` of each line (bytes <= S), within the L lines.
  static constexpr std::uint64_t tails(unsigned bytes) { return avx512::tails(S, L, bytes); }
  static constexpr std::uint64_t used = avx512::tails(S, L, S);
};

// Writes the 8G lines of t[0..G); field: bytes kept whatever they hold.
template <int S>
LCG_AVX512_INLINE char* pack_lines(char* p, const Text* t, __mmask64 field) {
  using P = Lines<S>;
  alignas(64) static constexpr typename P::Table table = P::table();
#pragma GCC unroll 8
  for (int k = 0; k < P::O; ++k) {
    const Text& a = t[P::group_a(k)];
    __m512i c = _mm512_permutex2var_epi8(a.digits, _mm512_load_si512(table.a[k]), a.prefix);
    if (table.from_b[k] != 0) {
      const Text& b = t[P::group_a(k) + 1];
      c = _mm512_mask_blend_epi8(table.from_b[k], c, _mm512_permutex2var_epi8(b.digits, _mm512_load_si512(table.b[k]), b.prefix));
    }
    p = compress_store(p, kept(c, P::used, field), c);
  }
  return p;
}

template <int S, bool Signed, bool High>
LCG_AVX512_TARGET char* packed_lines(char* p, const std::int64_t* v, std::size_t n, unsigned width, std::size_t& done) {
  using P = Lines<S>;
  const __mmask64 field = P::tails(width + 1);  // within the used bytes
  const Multipliers k = multipliers();
  std::size_t i = 0;
  for (; i + 8 * P::G <= n; i += 8 * P::G) {
    Text t[P::G];
    // Lines of ten or eleven bytes with High hold values below 10^9.
    constexpr bool nine = High && S == 10 + Signed;
#pragma GCC unroll 8
    for (int g = 0; g < P::G; ++g) t[g] = text_of<Signed, High, nine>(_mm512_loadu_si512(v + i + 8 * g), '\n', k);
    p = pack_lines<S>(p, t, field);
  }
  done = i;
  return p;
}

// Values of 0..99999999 in fields of FIXED_MIN_WIDTH .. max_width: each
// line is the lane's eight characters after width - 8 blanks, and a line
// feed; eight lines, at most 128 bytes, are two permutes as layout.fixed
// lays them out.
LCG_AVX512_TARGET char* fixed_lines(char* p, const std::int64_t* v, std::size_t n, const Formatter::Layout& layout) {
  const __m512i first = _mm512_load_si512(layout.fixed[0]);
  const __m512i rest = _mm512_load_si512(layout.fixed[1]);
  static_assert(Formatter::FIXED_FEED == 64 && Formatter::FIXED_BLANK == 65);
  const __m512i source = _mm512_set1_epi16(' ' << 8 | '\n');
  const std::size_t eight_lines = 8 * (layout.width + 1);
  static_assert(8 * (Formatter::LIMITS.max_width + 1) <= 128 &&
                128 - 8 * (Formatter::FIXED_MIN_WIDTH + 1) <= Formatter::LIMITS.overrun);
  const Multipliers k = multipliers();
  for (std::size_t i = 0; i < n; i += 8) {
    const Text t = text_of<false, false>(_mm512_loadu_si512(v + i), 0, k);
    _mm512_storeu_si512(p, _mm512_permutex2var_epi8(t.digits, first, source));
    _mm512_storeu_si512(p + 64, _mm512_permutex2var_epi8(t.digits, rest, source));
    p += eight_lines;
  }
  return p;
}

// Lines of at most ten bytes: the prefix's last byte, the eight characters
// and a line feed, less that first byte where it is a blank in a field of
// eight. Values of 0..999999999: that byte is the digit above 10^8, else a
// blank; values of -99999999..99999999: the sign where the eight characters
// leave no blank for it, else a blank. Which lines lose it is all that
// varies, so four lines are one permute whose indexes a table holds for each
// combination (a compress of packed lines costs more).
struct NineLines {
  static constexpr int LINE = 10;
  struct Table {
    char b[2][16][64];  // [which four lanes][bit i: line i loses its first byte]
  };
  static constexpr Table table() {
    Table t{};
    for (int half = 0; half < 2; ++half) {
      for (int drop = 0; drop < 16; ++drop) {
        int at = 0;
        for (int i = 0; i < 4; ++i) {
          const int lane = 4 * half + i;
          if ((drop >> i & 1) == 0) t.b[half][drop][at++] = static_cast<char>(64 + 8 * lane + 7);
          for (int d = 0; d < 8; ++d) t.b[half][drop][at++] = static_cast<char>(8 * lane + d);
          t.b[half][drop][at++] = static_cast<char>(64 + 8 * lane);
        }
      }
    }
    return t;
  }
};

// Signed: values of -99999999..99999999, else of 0..999999999. Width: 8
// or 9; in a field of nine characters no line loses a byte.
template <bool Signed, unsigned Width>
LCG_AVX512_TARGET char* nine_lines(char* p, const std::int64_t* v, std::size_t n) {
  static_assert(Width == 8 || Width == 9);
  alignas(64) static constexpr NineLines::Table table = NineLines::table();
  static_assert(64 - (4 * NineLines::LINE - 4) <= Formatter::LIMITS.overrun &&
                NineLines::LINE <= Formatter::LIMITS.short_line);
  const Multipliers k = multipliers();
  // A line keeps its first byte from 10^8 up, or from -10^7 down.
  [[maybe_unused]] const __m512i e8 = _mm512_set1_epi64(static_cast<long long>(BY_1E8.divisor));
  [[maybe_unused]] const __m512i minus_e7 = _mm512_set1_epi64(-10000000);
  // The lines that drop their first byte, a bit each, for the eight values
  // at w.
  const auto drops = [&](const std::int64_t* w) LCG_AVX512_INLINE_LAMBDA -> unsigned {
    if constexpr (Width == 9) {
      return 0;
    } else {
      const __m512i values = _mm512_loadu_si512(w);
      return Signed ? _mm512_cmpgt_epi64_mask(values, minus_e7) : _mm512_cmplt_epu64_mask(values, e8);
    }
  };
  // Worked out a group ahead: where a store goes then is known long before
  // its bytes, and work queued after stores whose addresses come late waits.
  unsigned next_drop = n > 0 ? drops(v) : 0;
  for (std::size_t i = 0; i < n; i += 8) {
    const __m512i values = _mm512_loadu_si512(v + i);
    Text t;
    const unsigned drop = next_drop;
    next_drop = drops(v + (i + 8 < n ? i + 8 : i));
    if constexpr (!Signed && Width == 8) {
      // The lines that drop their first byte are those below 10^8, so that
      // byte may be the digit above 10^8 even where it is 0, and only those
      // lines' leading zeros are blanks: fewer vector operations than
      // text_of's, which must give a blank there for a field of nine.
      const __m512i high = quotient<BY_1E8_UNDER_1E9>(values);
      const __m512i digits = low_digits_of(values, high, k);
      t.digits = blanked_chars(digits, leading_zeros(digits) & lane_bytes(static_cast<__mmask8>(drop)));
      t.prefix = _mm512_add_epi64(_mm512_slli_epi64(high, 56), _mm512_set1_epi64(static_cast<long long>('0') << 56 | '\n'));
    } else if constexpr (Signed && Width == 8) {
      // A line keeps its first byte, then the sign, only from -10^7 down,
      // where all eight digits stand; so that byte may be the sign in every
      // lane, and the other lines' sign goes over the last of their blanks.
      const __m512i digits = digits_of(_mm512_abs_epi64(values), k);
      std::uint64_t lead = leading_zeros(digits);
      // Kept in a general register: the compiler would work out the second
      // mask below with mask-register operations, which cost more here.
      asm("" : "+r"(lead));
      // Every blank of a negative lane as the sign, then all but the last
      // of a lane's blanks back to blanks: no byte mask of the negative lanes
      // is needed.
      const __m512i chars = _mm512_mask_mov_epi8(_mm512_add_epi8(digits, _mm512_set1_epi8('0')), lead, sign_or_blank(values));
      t.digits = _mm512_mask_mov_epi8(chars, lead & (lead >> 1), _mm512_set1_epi8(' '));
      t.prefix = _mm512_set1_epi64(static_cast<long long>('-') << 56 | '\n');
    } else {
      // A field of nine: no line drops its first byte, a blank where there
      // is no digit above 10^8 and no sign.
      t = text_of<Signed, !Signed, !Signed>(values, '\n', k);
    }
    const unsigned low = drop & 15, high = drop >> 4;
    _mm512_storeu_si512(p, _mm512_permutex2var_epi8(t.digits, _mm512_load_si512(table.b[0][low]), t.prefix));
    p += 4 * NineLines::LINE - _mm_popcnt_u32(low);
    _mm512_storeu_si512(p, _mm512_permutex2var_epi8(t.digits, _mm512_load_si512(table.b[1][high]), t.prefix));
    p += 4 * NineLines::LINE - _mm_popcnt_u32(high);
  }
  return p;
}

template <bool Signed, bool High>
LCG_AVX512_TARGET char* short_lines(char* p, const std::int64_t* v, std::size_t n, unsigned width, bool under_1e9) {
  // The field is max(len, width) characters, and the line feed follows it.
  const __mmask64 field = tails(16, 4, width + 1);
  const Multipliers k = multipliers();
  std::size_t i = 0;
  if constexpr (!Signed && !High) {
    if (width <= 8) {
      const __mmask64 field9 = Packed::tails(width + 1);
      for (; i + 56 <= n; i += 56) {
        __m512i t[7];
        for (int g = 0; g < 7; ++g) t[g] = text_of<false, false>(_mm512_loadu_si512(v + i + 8 * g), 0, k).digits;
        p = pack_seven(p, t, field9);
      }
    }
  }
  if constexpr (Signed != High) {
    if ((Signed || under_1e9) && width == 8) return nine_lines<Signed, 8>(p, v, n);
    if ((Signed || under_1e9) && width == 9) return nine_lines<Signed, 9>(p, v, n);
  }
  if constexpr (Signed || High) {
    // Lines as narrow as the prefix allows: the sign, and one digit above
    // 10^8 below 10^9, two above.
    const int s = 9 + Signed + (High ? (under_1e9 ? 1 : 2) : 0);
    if (width + 1 <= static_cast<unsigned>(s)) {
      if (s == 10) {
        p = packed_lines<10, Signed, High>(p, v, n, width, i);
      } else if (s == 11) {
        p = packed_lines<11, Signed, High>(p, v, n, width, i);
      } else {
        p = packed_lines<12, Signed, High>(p, v, n, width, i);
      }
    }
  }
  for (; i < n; i += 8) {
    const Text t = text_of<Signed, High>(_mm512_loadu_si512(v + i), '\n', k);
    __m512i s0, s1;
    slots(t, s0, s1);
    p = compress_store(p, kept(s0, ~__mmask64{0}, field), s0);
    p = compress_store(p, kept(s1, ~__mmask64{0}, field), s1);
  }
  return p;
}

// Indexes below 10^8, eight lanes apart, counted in decimal: each lane's
// digits last first, each byte the digit + DIGIT_BIAS (decimal_split.h), so
// that adding to the last digit carries from byte to byte by itself.
class DecimalCount {
 public:
  // Lanes first + 1 .. first + 8, from their text.
  LCG_AVX512_INLINE DecimalCount(__m512i digits_text)
      : _bytes(_mm512_add_epi8(_mm512_shuffle_epi8(_mm512_subs_epu8(digits_text, _mm512_set1_epi8('0')), reversal()),
                               _mm512_set1_epi8(static_cast<char>(wide::DIGIT_BIAS)))) {}

  // The text of the lanes plus `ahead` (below 100), last character first,
  // as NumberedItems reads it, for lanes that all then have `digits`
  // digits (a byte mask of each lane's low bytes): the other bytes are
  // zero. Ahead's tens go to the tens byte and its ones to the ones byte,
  // so that no byte takes more than a carry of one. A byte that carried
  // holds its digit alone (0..9), the others d + DIGIT_BIAS: the two forms
  // differ in their low six bits, so one byte lookup makes both characters.
  LCG_AVX512_INLINE __m512i text_ahead(unsigned ahead, __mmask64 digits) const {
    return _mm512_maskz_permutexvar_epi8(digits, plus(ahead), _mm512_load_si512(CHARACTERS.b));
  }

  // The lanes plus ahead (below 100), each byte in the counting form.
  LCG_AVX512_INLINE void advance(unsigned ahead) {
    const __m512i excess = _mm512_set1_epi8(static_cast<char>(wide::DIGIT_BIAS));
    _bytes = plus(ahead);
    _bytes = _mm512_mask_add_epi8(_bytes, _mm512_cmplt_epu8_mask(_bytes, excess), _bytes, excess);
  }

 private:
  LCG_AVX512_INLINE __m512i plus(unsigned ahead) const {
    assert(ahead < 100);
    return _mm512_add_epi64(_bytes, _mm512_set1_epi64(static_cast<long long>(ahead / 10 << 8 | ahead % 10)));
  }
  // Each byte's character by its low six bits: a digit alone or with
  // DIGIT_BIAS.
  static constexpr unsigned BIASED_AT = wide::DIGIT_BIAS % 64;
  static_assert(BIASED_AT >= 10 && BIASED_AT + 9 < 64);
  struct Characters {
    char b[64];
  };
  alignas(64) static constexpr Characters CHARACTERS = [] {
    Characters t{};
    for (int d = 0; d < 10; ++d) t.b[d] = t.b[BIASED_AT + d] = static_cast<char>('0' + d);
    return t;
  }();
  // Reverses the bytes of each 64-bit lane.
  LCG_AVX512_INLINE static __m512i reversal() {
    return _mm512_set4_epi64(0x08090A0B0C0D0E0F, 0x0001020304050607, 0x08090A0B0C0D0E0F, 0x0001020304050607);
  }
  __m512i _bytes;
};

template <bool IndexHigh, bool Signed, bool High>
LCG_AVX512_TARGET char* numbered_lines(char* p, const std::int64_t* v, std::size_t n, std::int64_t index) {
  __m512i numbers = _mm512_add_epi64(_mm512_set1_epi64(index), _mm512_setr_epi64(1, 2, 3, 4, 5, 6, 7, 8));
  const __m512i eight = _mm512_set1_epi64(8);
  const Multipliers k = multipliers();
  // Eight lines, each of two slots of sixteen bytes: the number's, whose
  // separator is the space, then the value's.
  const auto eight_lines = [&](const std::int64_t* w) LCG_AVX512_INLINE_LAMBDA {
    const __m512i low_pairs = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i high_pairs = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    const __mmask64 space = 0x0000800000008000u;
    const Text ti = text_of<false, IndexHigh>(numbers, ' ', k);
    const Text tv = text_of<Signed, High>(_mm512_loadu_si512(w), '\n', k);
    numbers = _mm512_add_epi64(numbers, eight);
    __m512i i0, i1, v0, v1;
    slots(ti, i0, i1);
    slots(tv, v0, v1);
    const __m512i l0 = _mm512_permutex2var_epi64(i0, low_pairs, v0);
    const __m512i l1 = _mm512_permutex2var_epi64(i0, high_pairs, v0);
    const __m512i l2 = _mm512_permutex2var_epi64(i1, low_pairs, v1);
    const __m512i l3 = _mm512_permutex2var_epi64(i1, high_pairs, v1);
    p = compress_store(p, kept(l0, ~__mmask64{0}, space), l0);
    p = compress_store(p, kept(l1, ~__mmask64{0}, space), l1);
    p = compress_store(p, kept(l2, ~__mmask64{0}, space), l2);
    p = compress_store(p, kept(l3, ~__mmask64{0}, space), l3);
  };
  std::size_t i = 0;
  if constexpr (!IndexHigh && !Signed && !High) {
    // 56 lines at a time as NumberedItems lays them out. Where the 56
    // numbers have one digit count, which is all but the block that reaches
    // a power of ten, their text is the counter's bytes as they stand.
    alignas(64) static constexpr NumberedItems::Table table = NumberedItems::table();
    DecimalCount count(text_of<false, false>(numbers, 0, k).digits);
    constexpr int LINES = NumberedItems::LINES;
    for (; i + LINES <= n; i += LINES) {
      const std::int64_t first = index + static_cast<std::int64_t>(i) + 1;
      const unsigned digits = decimal_length(static_cast<std::uint64_t>(first));
      if (decimal_length(static_cast<std::uint64_t>(first + LINES - 1)) != digits) {
        numbers = _mm512_add_epi64(_mm512_set1_epi64(first), _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7));
        for (int g = 0; g < NumberedItems::GROUPS; ++g) eight_lines(v + i + 8 * g);
        count = DecimalCount(text_of<false, false>(numbers, 0, k).digits);
        continue;
      }
      const __mmask64 digit_bytes = static_cast<std::uint64_t>(BYTES_01) * ((1u << digits) - 1);
      __m512i number_text[NumberedItems::GROUPS], value_text[NumberedItems::GROUPS];
      std::uint64_t lead[NumberedItems::GROUPS];
      for (int g = 0; g < NumberedItems::GROUPS; ++g) {
        number_text[g] = count.text_ahead(8 * g, digit_bytes);
        const BareText t = bare_text(_mm512_loadu_si512(v + i + 8 * g), k);
        value_text[g] = t.chars;
        lead[g] = t.lead;
      }
      count.advance(LINES);
#pragma GCC unroll 16
      for (int c = 0; c < NumberedItems::VECTORS; ++c) {
        const int g = table.group[c];
        __m512i numbers_in = number_text[g], values_in = value_text[g];
        if (table.earlier[c] != 0) {
          numbers_in = _mm512_mask_blend_epi64(static_cast<__mmask8>(table.earlier[c]), numbers_in, number_text[g - 1]);
          values_in = _mm512_mask_blend_epi64(static_cast<__mmask8>(table.earlier[c]), values_in, value_text[g - 1]);
        }
        const __m512i items = _mm512_mask2_permutex2var_epi8(numbers_in, _mm512_load_si512(table.b[c]),
                                                             NumberedItems::permuted, values_in);
        p = compress_store(p, _mm512_test_epi8_mask(items, items), items, NumberedItems::length(table, c, digits, lead));
      }
    }
    numbers = _mm512_add_epi64(_mm512_set1_epi64(index + static_cast<std::int64_t>(i)), _mm512_setr_epi64(1, 2, 3, 4, 5, 6, 7, 8));
  }
  for (; i < n; i += 8) eight_lines(v + i);
  return p;
}

}  // namespace

LCG_AVX512_TARGET char* Formatter::put_default(char* p, [[maybe_unused]] const char* end, const std::int64_t* v,
                                               std::size_t n) {
  assert(n % LIMITS.group == 0 && static_cast<std::size_t>(end - p) >= LIMITS.room(n, LIMITS.default_line));
  // Nine-byte lines: the eight characters of each lane, then a line feed
  // from the second table; 72 bytes for eight lines.
  alignas(64) static constexpr auto lines = [] {
    struct { char b[128]; } t{};
    for (int k = 0; k < 72; ++k) t.b[k] = static_cast<char>(k % 9 == 8 ? 64 : 8 * (k / 9) + k % 9);
    return t;
  }();
  const __m512i first = _mm512_load_si512(lines.b);
  const __m512i rest = _mm512_load_si512(lines.b + 64);
  const __m512i feeds = _mm512_set1_epi8('\n');
  const Multipliers k = multipliers();
  for (std::size_t i = 0; i < n; i += 8) {
    const Text t = text_of<false, false>(_mm512_loadu_si512(v + i), 0, k);
    _mm512_storeu_si512(p, _mm512_permutex2var_epi8(t.digits, first, feeds));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 64),
                     _mm512_castsi512_si128(_mm512_permutex2var_epi8(t.digits, rest, feeds)));
    p += 72;
  }
  return p;
}

char* Formatter::put_short(char* p, [[maybe_unused]] const char* end, const std::int64_t* v, std::size_t n,
                           const Layout& layout, wide::Shape shape) {
  assert(n % LIMITS.group == 0 && static_cast<std::size_t>(end - p) >= LIMITS.room(n, LIMITS.short_line));
  assert(layout.width <= LIMITS.max_width);
  if (!shape.is_signed && !shape.high && layout.width >= FIXED_MIN_WIDTH) return fixed_lines(p, v, n, layout);
  return fast_format::with_switches(shape.is_signed, shape.high, [&](auto s, auto h) {
    return short_lines<decltype(s)::value, decltype(h)::value>(p, v, n, layout.width, shape.under_1e9);
  });
}

char* Formatter::put_numbered(char* p, [[maybe_unused]] const char* end, const std::int64_t* v, std::size_t n,
                              std::uint64_t index, const Layout&, wide::Shape shape) {
  assert(n % LIMITS.group == 0 && static_cast<std::size_t>(end - p) >= LIMITS.room(n, LIMITS.numbered_line));
  assert(index + n < LIMITS.index_limit);
  const auto first = static_cast<std::int64_t>(index);
  // Numbers from 10^8 have a part above it, as values do.
  const bool index_high = index + n >= 100000000;
  return fast_format::with_switches(shape.is_signed, shape.high, [&](auto s, auto h) {
    return index_high ? numbered_lines<true, decltype(s)::value, decltype(h)::value>(p, v, n, first)
                      : numbered_lines<false, decltype(s)::value, decltype(h)::value>(p, v, n, first);
  });
}

}  // namespace lcg_random::avx512

#endif
