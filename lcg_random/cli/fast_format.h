// Decimal formatting for the command line's hot loop: no locale, no
// allocation, fixed-size stores where the line allows.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "decimal.h"

namespace lcg_random::fast_format {

// Words of characters are assembled with the first character in the lowest byte.
static_assert(std::endian::native == std::endian::little, "the formatting assumes a little-endian machine");

// Digits of 1..20 characters; decimal_length(0) is 1.
using ::lcg_random::decimal_length;

inline constexpr char PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of v so that the last one lands just before end.
inline void write_digits(char* end, std::uint64_t v) {
  while (v >= 100) {
    end -= 2;
    std::memcpy(end, PAIRS + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    std::memcpy(end - 2, PAIRS + 2 * v, 2);
  } else {
    end[-1] = static_cast<char>('0' + v);
  }
}

// Room a put_* call may touch past p, whatever it writes: keep this much free.
inline constexpr unsigned SLACK = 64;

inline void store_word(char* p, std::uint64_t w) { std::memcpy(p, &w, 8); }

inline constexpr char SPACES[] = "                                ";  // 32

// Tables of four-character groups (90 KiB, built by the compiler into the
// program's read-only data, so a short run pays only for the pages it reads),
// from which a number below 10^8 is assembled as one word of eight
// characters, the first character in the lowest byte.
class Columns {
 public:
  static const Columns& get() { return TABLE; }

  // v < 10^8 right-aligned in eight characters with spaces (zero as a lone
  // 0); digits is set to its number of digits.
  std::uint64_t spaced(std::uint64_t v, unsigned& digits) const {
    const std::uint64_t hi = v / 10000;
    const std::uint64_t lo = v % 10000;
    // Above 9999 the low group keeps its zeros; below, the high group is blank.
    const std::uint64_t head = hi == 0 ? 0x20202020u : _spaces[hi];
    const std::uint64_t tail = hi == 0 ? _spaces[lo] : _zeros[lo];
    digits = hi == 0 ? _length[lo] : 4u + _length[hi];
    return head | tail << 32;
  }

  // v < 10^8 in eight characters with leading zeros.
  std::uint64_t zeroed(std::uint64_t v) const {
    return static_cast<std::uint64_t>(_zeros[v / 10000]) | static_cast<std::uint64_t>(_zeros[v % 10000]) << 32;
  }

 private:
  using Group = std::array<char, 4>;

  constexpr Columns() : _zeros(), _spaces(), _length() {
    for (std::uint32_t n = 0; n < 10000; ++n) {
      const Group zeros = {char('0' + n / 1000), char('0' + n / 100 % 10), char('0' + n / 10 % 10), char('0' + n % 10)};
      Group spaces = zeros;
      unsigned lead = 0;
      while (lead < 3 && spaces[lead] == '0') spaces[lead++] = ' ';
      _zeros[n] = std::bit_cast<std::uint32_t>(zeros);
      _spaces[n] = std::bit_cast<std::uint32_t>(spaces);
      _length[n] = static_cast<std::uint8_t>(4 - lead);
    }
  }

  static const Columns TABLE;

  std::uint32_t _zeros[10000];
  std::uint32_t _spaces[10000];
  std::uint8_t _length[10000];
};

inline constexpr Columns Columns::TABLE{};

// Calls f with two run-time switches as compile-time ones (std::true_type or
// std::false_type), so each combination gets a loop of its own.
template <typename F>
auto with_switches(bool first, bool second, F f) {
  using T = std::true_type;
  using U = std::false_type;
  if (first) return second ? f(T(), T()) : f(T(), U());
  return second ? f(U(), T()) : f(U(), U());
}

// Values of fewer than ten digits: |v| < 10^10.
inline constexpr std::uint64_t SHORT_LIMIT = 10000000000u;

// The first one or two characters of a value's part above 10^8 (h < 100),
// first character in the low byte; for h < 10 the second byte is free.
inline constexpr std::uint16_t head_of(unsigned h) {
  return h < 10 ? static_cast<std::uint16_t>('0' + h)
                : static_cast<std::uint16_t>(('0' + h / 10) | ('0' + h % 10) << 8);
}

// Writes v (|v| < SHORT_LIMIT) in canonical decimal, right-aligned in width
// <= 8 characters (a longer value whole); returns the end. The same text as
// put_padded, without a branch on length or sign: the line is the low eight
// digits as one word, after a prefix of the sign and the digits above 10^8
// when there are any, else the word alone with the sign in its spaces. A
// caller that knows v >= 0 (Signed false) or |v| < 10^8 (High false) says so,
// and that work is left out. Touches up to 16 bytes from p.
template <bool Signed = true, bool High = true>
inline char* put_short(char* p, std::int64_t v, unsigned width, const Columns& columns) {
  const bool negative = Signed && v < 0;
  // |v| without a branch: all ones when negative, then flip and add one.
  const std::uint64_t all_ones = Signed ? static_cast<std::uint64_t>(v >> 63) : 0;
  const std::uint64_t magnitude = (static_cast<std::uint64_t>(v) ^ all_ones) - all_ones;
  const unsigned high = High ? static_cast<unsigned>(magnitude / 100000000u) : 0;  // 0..99
  const std::uint64_t low = High ? magnitude % 100000000u : magnitude;
  unsigned low_digits;
  const std::uint64_t spaced = columns.spaced(low, low_digits);
  if constexpr (!Signed && !High) {
    // The line is the word's last max(digits, width) characters.
    const unsigned field = low_digits > width ? low_digits : width;
    store_word(p, spaced >> (8 * (8 - field)));
    return p + field;
  } else if constexpr (!High) {
    // Signs come at random: arithmetic only, no branch or select on them.
    const unsigned minus = negative;
    const unsigned len = low_digits + minus;
    const unsigned field = len > width ? len : width;
    // Eight digits and a sign make nine: the sign goes before the word.
    const unsigned before = len > 8;
    const std::uint64_t room = 0 - static_cast<std::uint64_t>(minus & (low_digits < 8));
    const std::uint64_t sign = (std::uint64_t{0x0D} << (8 * ((7 - low_digits) & 7))) & room;
    *p = '-';
    store_word(p + before, (spaced + sign) >> (8 * (8 + before - field)));
    return p + field;
  }
  const unsigned head_digits = (high >= 10) + (high != 0);
  const unsigned len = (high != 0 ? 8 + head_digits : low_digits) + negative;
  const unsigned field = len > width ? len : width;
  // Within the word: no part above 10^8 and room for the sign in its spaces.
  const bool inside = high == 0 && len <= 8;
  // The sign over the space before the first digit ('-' is ' ' + 0x0D).
  const std::uint64_t sign = negative && low_digits < 8 ? std::uint64_t{0x0D} << (8 * ((7 - low_digits) & 7)) : 0;
  const std::uint64_t word = inside ? (spaced + sign) >> (8 * (8 - field)) : high != 0 ? columns.zeroed(low) : spaced;
  const std::uint32_t prefix = negative ? '-' | static_cast<std::uint32_t>(head_of(high)) << 8 : head_of(high);
  std::memcpy(p, &prefix, 4);
  store_word(p + (inside ? 0 : negative + head_digits), word);
  return p + field;
}

// Writes v in canonical decimal, right-aligned in width characters (a longer
// value whole); returns the end. May touch up to SLACK bytes past p when
// width is at most 32 (whole words and a block of spaces are stored at fixed
// sizes), else up to max(width, 20).
inline char* put_padded(char* p, std::int64_t v, unsigned width) {
  const bool negative = v < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  if (magnitude < 10000000000000000u && width <= 32) {
    // Up to 16 digits: one or two words, placed without a loop over digits.
    const Columns& columns = Columns::get();
    unsigned len;
    unsigned field;
    if (magnitude < 100000000u) {
      unsigned digits;
      const std::uint64_t word = columns.spaced(magnitude, digits);
      len = digits + (negative ? 1 : 0);
      field = len > width ? len : width;
      // A field of up to 8 takes the word's last characters; a wider one the
      // whole word after spaces. No branch: the two differ in shift and offset.
      const unsigned in_word = field < 8 ? field : 8;
      std::memcpy(p, SPACES, 32);
      store_word(p + field - in_word, word >> (8 * (8 - in_word)));
    } else {
      unsigned high_digits;
      const std::uint64_t head = columns.spaced(magnitude / 100000000u, high_digits);
      len = high_digits + 8 + (negative ? 1 : 0);
      field = len > width ? len : width;
      std::memcpy(p, SPACES, 32);
      store_word(p + field - 8 - high_digits, head >> (8 * (8 - high_digits)));
      store_word(p + field - 8, columns.zeroed(magnitude % 100000000u));
    }
    // The sign goes before the first digit; a positive value's store goes to
    // a scratch byte instead, so mixed signs cost no mispredicted branch.
    char scratch;
    *(negative ? p + field - len : &scratch) = '-';
    return p + field;
  }
  const unsigned len = decimal_length(magnitude) + (negative ? 1 : 0);
  const unsigned field = len > width ? len : width;
  if (width <= 32) {
    std::memcpy(p, SPACES, 32);
  } else {
    std::memset(p, ' ', field - len);
  }
  write_digits(p + field, magnitude);
  if (negative) p[field - len] = '-';
  return p + field;
}

}  // namespace lcg_random::fast_format
