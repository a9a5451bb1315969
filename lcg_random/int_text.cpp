/*
 * Turns decimal text into an exact signed integer of up to 4300 digits and answers what is asked
 * of it: order against a 64-bit bound, floor residue, conversion to 64 bits. parse_int_text
 * gathers digits in one pass and hands them to IntTextBuilder::make, which strips leading zeros.
 * The methods rely on that form: the digit count alone shows when a value is too long for 64 bits,
 * and zero is never negative.
 */
#include "int_text.h"

#include <limits>

#include "unicode.h"

namespace lcg_random {

// Reduces each parsed value to one form, which the defaulted operator== depends on: "-007" becomes
// negative with digits "7", and "-000" becomes the default, non-negative "0".
struct IntTextBuilder {
  static IntText make(bool negative, std::string digits) {
    IntText v;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return v;  // zero, whatever the sign
    digits.erase(0, first);
    v._negative = negative;
    v._digits = std::move(digits);
    return v;
  }
};

IntText::IntText(std::int64_t v) {
  _negative = v < 0;
  // Magnitude through unsigned negation: well defined also for INT64_MIN.
  std::uint64_t mag = static_cast<std::uint64_t>(v);
  if (_negative) mag = 0 - mag;
  _digits = std::to_string(mag);
}

std::string IntText::canonical() const { return _negative ? "-" + _digits : _digits; }

namespace {

// Magnitude of a digit string of at most 19 digits (always below 2^64).
std::uint64_t small_magnitude(const std::string& digits) {
  std::uint64_t mag = 0;
  for (char d : digits) mag = mag * 10 + static_cast<std::uint64_t>(d - '0');
  return mag;
}

constexpr std::uint64_t INT64_MAX_MAG = std::numeric_limits<std::int64_t>::max();

}  // namespace

std::strong_ordering IntText::compare(std::int64_t bound) const {
  // Every 64-bit value has at most 19 digits; a longer value is decided by its sign.
  if (_digits.size() > 19) return _negative ? std::strong_ordering::less : std::strong_ordering::greater;
  const std::uint64_t mag = small_magnitude(_digits);
  // These two checks must come before the casts below. The negative side reaches one further:
  // 9223372036854775808 is above every bound when positive, but passes as INT64_MIN when negative.
  if (!_negative && mag > INT64_MAX_MAG) return std::strong_ordering::greater;
  if (_negative && mag > INT64_MAX_MAG + 1) return std::strong_ordering::less;
  const std::int64_t v = _negative ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag);
  return v <=> bound;
}

std::uint64_t IntText::floor_residue(std::uint64_t m) const {
  std::uint64_t r = 0;
  // Reduces after each digit, so r stays below m however long the value is. For -12 and m = 7, r
  // goes 1, then 5, and the result is 7 - 5 = 2.
  for (char d : _digits) r = (r * 10 + static_cast<std::uint64_t>(d - '0')) % m;
  return (_negative && r != 0) ? m - r : r;
}

std::optional<std::int64_t> IntText::to_int64() const {
  // Passing both comparisons also leaves at most 19 digits, which small_magnitude needs.
  if (compare(std::numeric_limits<std::int64_t>::min()) == std::strong_ordering::less ||
      compare(std::numeric_limits<std::int64_t>::max()) == std::strong_ordering::greater)
    return std::nullopt;
  const std::uint64_t mag = small_magnitude(_digits);
  return _negative ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag);
}

ParseResult parse_int_text(std::string_view text) {
  // One forward pass: leading space, sign, digits with single underscores, trailing space.
  enum class State { lead, sign, digit, underscore, trail };
  State state = State::lead;
  bool negative = false;
  std::string digits;
  std::size_t count = 0;
  const auto syntax_error = [&] { return ParseResult{std::nullopt, ParseError::syntax, count}; };

  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = decode_utf8(text, pos);
    if (c == INVALID_UTF8) return syntax_error();
    const int d = decimal_digit_value(c);
    if (d >= 0) {
      if (state == State::trail) return syntax_error();
      state = State::digit;
      // Digits past the limit are only counted: the text fails anyway.
      if (++count <= IntText::MAX_DIGITS) digits += static_cast<char>('0' + d);
      continue;
    }
    if (is_int_white_space(c)) {
      if (state == State::lead || state == State::trail) continue;
      // After a sign or an underscore white space is an error, so "+ 1" and "1_ " fail.
      if (state != State::digit) return syntax_error();
      state = State::trail;
      continue;
    }
    if (state == State::lead && (c == '+' || c == '-')) {
      negative = c == '-';
      state = State::sign;
      continue;
    }
    if (c == '_' && state == State::digit) {
      state = State::underscore;
      continue;
    }
    return syntax_error();
  }
  // Rejects text that ended too early: empty, only white space, "+" or "1_".
  if (state != State::digit && state != State::trail) return syntax_error();
  if (count > IntText::MAX_DIGITS) return ParseResult{std::nullopt, ParseError::too_many_digits, count};
  return ParseResult{IntTextBuilder::make(negative, std::move(digits)), ParseError::none, count};
}

}  // namespace lcg_random
