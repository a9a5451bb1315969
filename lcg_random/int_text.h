// IntText: the one integer syntax of every number the tool reads, and the one
// canonical decimal form of every number it writes.
//
//   auto r = lcg_random::parse_int_text(" +1_000 ");
//   if (r.ok()) r.value->canonical();          // "1000"
//   lcg_random::parse_int_text("１２３");        // 123: any Unicode decimal digit
//   lcg_random::parse_int_text("1e3").error;    // ParseError::syntax
//
// Values are exact up to MAX_DIGITS decimal digits; no arithmetic beyond what
// the generator and the range checks need is offered.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lcg_random {

class IntText {
 public:
  // Longest accepted digit string, leading zeros included.
  static constexpr std::size_t MAX_DIGITS = 4300;

  // Zero.
  IntText() = default;
  // The exact value of v.
  explicit IntText(std::int64_t v);

  // True for values below zero; never for zero.
  bool negative() const { return _negative; }
  // The magnitude in ASCII digits without leading zeros ("0" for zero).
  const std::string& digits() const { return _digits; }

  // Minus sign (ASCII) for negative values, then the digits; no plus sign,
  // no leading zeros, no separators.
  std::string canonical() const;

  // Orders this value against a signed 64-bit bound, exactly.
  std::strong_ordering compare(std::int64_t bound) const;

  // The r in 0..m-1 with value - r a multiple of m (so -1 gives m - 1).
  // m must lie in 1..2^59, which keeps 10*r + 9 inside 64 bits.
  std::uint64_t floor_residue(std::uint64_t m) const;

  // The value as a signed 64-bit integer, or nullopt when it does not fit.
  std::optional<std::int64_t> to_int64() const;

  friend bool operator==(const IntText&, const IntText&) = default;

 private:
  friend struct IntTextBuilder;
  bool _negative = false;
  std::string _digits = "0";
};

enum class ParseError {
  none,             // the text is an integer
  syntax,           // not an integer at all (includes invalid UTF-8)
  too_many_digits,  // well formed, but more than IntText::MAX_DIGITS digits
};

struct ParseResult {
  std::optional<IntText> value;  // set exactly when error is none
  ParseError error = ParseError::none;
  // Number of digits seen; with too_many_digits, all of them.
  std::size_t digit_count = 0;

  bool ok() const { return error == ParseError::none; }
};

// Reads UTF-8 text: optional white space, an optional ASCII sign, decimal
// digits of any script (single underscores allowed between two digits),
// optional white space. Fails as a whole, never partly; never throws on any
// byte sequence.
ParseResult parse_int_text(std::string_view text);

}  // namespace lcg_random
