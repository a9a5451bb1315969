// Decimal formatting for the command line's hot loop: no locale, no
// allocation, fixed-size stores where the line allows.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace lcg_random::fast_format {

// Words of characters are assembled with the first character in the lowest byte.
static_assert(std::endian::native == std::endian::little, "the formatting assumes a little-endian machine");

// Digits of 1..20 characters; decimal_length(0) is 1.
inline unsigned decimal_length(std::uint64_t v) {
  static constexpr std::uint64_t POW10[] = {1u,
                                            10u,
                                            100u,
                                            1000u,
                                            10000u,
                                            100000u,
                                            1000000u,
                                            10000000u,
                                            100000000u,
                                            1000000000u,
                                            10000000000u,
                                            100000000000u,
                                            1000000000000u,
                                            10000000000000u,
                                            100000000000000u,
                                            1000000000000000u,
                                            10000000000000000u,
                                            100000000000000000u,
                                            1000000000000000000u,
                                            10000000000000000000u};
  // bit_width * log10(2) is the length or one less; the table tells which.
  const unsigned guess = (static_cast<unsigned>(std::bit_width(v)) * 1233) >> 12;
  return v == 0 ? 1 : guess + (v >= POW10[guess] ? 1 : 0);
}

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

// v < 10^8 as eight ASCII characters in one little-endian word (the first
// character in the lowest byte), its leading zeros made spaces, the last digit
// kept for zero. Sets digits to the number of digits.
inline std::uint64_t eight_chars(std::uint64_t v, unsigned& digits) {
  // All in one register, lanes of 32, 16 and 8 bits, by multiplications
  // that are exact for these sizes: n / 100 = n * 10486 >> 20 for n < 10^4,
  // n / 10 = n * 103 >> 10 for n < 100.
  const std::uint64_t halves = v / 10000 | (v % 10000) << 32;
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007Fu;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000Fu;
  const std::uint64_t values = tens | (pairs - tens * 10) << 8;  // digit values, one a byte
  // The lowest non-zero byte is the first digit.
  unsigned lead = values == 0 ? 7 : static_cast<unsigned>(std::countr_zero(values)) / 8;
  digits = 8 - lead;
  // Leading bytes become ' ' (0x20), the others '0' + digit.
  const std::uint64_t leading = (std::uint64_t{1} << (8 * lead)) - 1;
  return values + 0x3030303030303030u - (0x1010101010101010u & leading);
}

// The eight characters of v < 10^8 right-aligned with spaces, as eight_chars
// gives them, from two tables of four-character groups (80 KiB, built once):
// about twice as fast in the command line's default loop.
class EightColumns {
 public:
  EightColumns() {
    for (std::uint32_t n = 0; n < 10000; ++n) {
      char zeros[4] = {char('0' + n / 1000), char('0' + n / 100 % 10), char('0' + n / 10 % 10), char('0' + n % 10)};
      char spaces[4];
      std::memcpy(spaces, zeros, 4);
      for (int i = 0; i < 3 && spaces[i] == '0'; ++i) spaces[i] = ' ';
      std::memcpy(&_zeros[n], zeros, 4);
      std::memcpy(&_spaces[n], spaces, 4);
    }
  }

  std::uint64_t operator()(std::uint64_t v) const {
    const std::uint64_t hi = v / 10000;
    const std::uint64_t lo = v % 10000;
    // Above 9999 the low group keeps its zeros; the high group is blank below.
    const std::uint64_t head = hi == 0 ? 0x20202020u : _spaces[hi];
    const std::uint64_t tail = hi == 0 ? _spaces[lo] : _zeros[lo];
    return head | tail << 32;
  }

 private:
  std::uint32_t _zeros[10000];
  std::uint32_t _spaces[10000];
};

inline void store_word(char* p, std::uint64_t w) {
  std::memcpy(p, &w, 8);
}

// Writes v in canonical decimal, right-aligned in width characters (a longer
// value whole); returns the end. Touches at most max(width, 20) bytes, or
// SLACK when width is below 32 (it stores whole blocks of spaces first).
inline char* put_padded(char* p, std::int64_t v, unsigned width) {
  if (static_cast<std::uint64_t>(v) < 100000000u && width <= 32) {
    // The common case, without branches on the length: one word of eight
    // characters, shifted so that only the field's last characters remain.
    unsigned digits;
    const std::uint64_t w = eight_chars(static_cast<std::uint64_t>(v), digits);
    if (width <= 8) {
      const unsigned field = digits > width ? digits : width;
      store_word(p, w >> (8 * (8 - field)));
      return p + field;
    }
    std::memcpy(p, "                                ", 32);
    store_word(p + width - 8, w);
    return p + width;
  }
  const bool negative = v < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  const unsigned len = decimal_length(magnitude) + (negative ? 1 : 0);
  const unsigned field = len > width ? len : width;
  if (width < 32) {
    std::memcpy(p, "                                ", 32);  // the padding, at a fixed size
  } else {
    std::memset(p, ' ', field - len);
  }
  write_digits(p + field, magnitude);
  if (negative) p[field - len] = '-';
  return p + field;
}

}  // namespace lcg_random::fast_format
