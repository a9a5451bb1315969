/*
 * Runs tables of texts through parse_int_text and checks what comes back: a value with its
 * canonical form, or an error with no value. Later tests take parsed values further, to
 * floor_residue, compare and to_int64, at the edges of 64 bits where machine arithmetic would
 * wrap. They dereference the parsed value without checking it first, so their rows must hold texts
 * that parse. The last test is separate: it feeds quote_text, which the failure messages here also
 * use to show unprintable input.
 */
#include "int_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "lcg.h"
#include "quote.h"
#include "test_util.h"

using lcg_random::IntText;
using lcg_random::ParseError;
using lcg_random::parse_int_text;

namespace {

TEST(int_text_test, accepts_and_canonicalises) {
  struct Row {
    std::string input;
    std::string canonical;
  };
  // Canonical text has no plus sign, underscores, leading zeros or surrounding white space, its
  // digits are ASCII, and zero has no minus: "+0012" gives "12" and "-000" gives "0". The last row
  // is far beyond 64 bits and must keep all its digits.
  const Row rows[] = {
      {"42", "42"},
      {"  42  ", "42"},
      {"\t42\n", "42"},
      {"\u3000" "42" "\u3000", "42"},             // ideographic space
      {"\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u0085\v\f\r 7", "7"},
      {"+0012", "12"},
      {"-0", "0"},
      {"-000", "0"},
      {"+0", "0"},
      {"1_000", "1000"},
      {"1_2_3", "123"},
      {"-1_000", "-1000"},
      {"\uff11\uff12\uff13", "123"},             // full-width １２３
      {"1\uff123", "123"},                       // mixed scripts
      {"\u0661\u0662", "12"},                    // Arabic-Indic
      {"\u0967\u0966", "10"},                    // Devanagari
      {"\U0001D7CE\U0001D7D7", "9"},             // mathematical bold digits 0 and 9
      {"-9223372036854775808", "-9223372036854775808"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
  };
  for (const auto& row : rows) {
    const auto r = parse_int_text(row.input);
    // An assertion, not an expectation, because the next line dereferences the value and a refused
    // text has none.
    ASSERT_TRUE(r.ok()) << row.input;
    EXPECT_EQ(r.value->canonical(), row.canonical) << row.input;
  }
}

TEST(int_text_test, refuses_bad_syntax) {
  // Literals such as "\x1c" "1" are split because a hex escape swallows every hex digit after it.
  // The row with a NUL gives its length, since a plain literal would end at the NUL and become the
  // valid text "1".
  const std::string rows[] = {
      "", " ", "+", "-", "- 1", "+ 1", "12 34", "1,000", "1e3", "1.0", "0x10", "abc", "12a",
      "_1", "1_", "1__0", "+_1", "-_1", "1_ ", "++1", "+-1", "1-",
      "\u200b" "1",                  // zero-width space is not white space
      "1\ufeff",                     // nor is the byte-order mark
      "\x1c" "1", "1\x1f",           // information separators
      "\uff0d" "1", "\u2212" "1",    // full-width minus, minus sign
      "\uff0b" "1",                  // full-width plus
      "\u2160",                      // Roman numeral one: a number, not a decimal digit
      "\u00b2",                      // superscript two: No, not Nd
      std::string("1\0", 2),
      "\xff" "1", "1\xc3", "\xc0\xb1",   // invalid UTF-8: bad byte, truncated, overlong '1'
      "\xed\xa0\x80",                // encoded surrogate
  };
  for (const auto& input : rows) {
    const auto r = parse_int_text(input);
    // quote_text keeps the message readable for control characters and broken UTF-8.
    EXPECT_EQ(r.error, ParseError::syntax) << lcg_random::quote_text(input);
    EXPECT_FALSE(r.value.has_value());
  }
}

TEST(int_text_test, digit_limit_counts_every_digit) {
  struct Row {
    std::string input;
    ParseError error;
  };
  // Exactly at the limit of 4300 digits, so one more digit of any kind tips a row over.
  const std::string ones = repeat("1", 4300);
  const Row rows[] = {
      {ones, ParseError::none},
      {"-" + ones, ParseError::none},
      {" +" + ones + " ", ParseError::none},
      {repeat("1_", 4299) + "1", ParseError::none},      // underscores do not count
      {repeat("\uff11", 4300), ParseError::none},         // full-width digits count once each
      {ones + "1", ParseError::too_many_digits},
      {"-" + ones + "1", ParseError::too_many_digits},
      {repeat("0", 4301), ParseError::too_many_digits},   // leading zeros count
      {ones + "1x", ParseError::syntax},                  // broken syntax wins over length
  };
  for (const auto& row : rows) {
    const auto r = parse_int_text(row.input);
    EXPECT_EQ(r.error, row.error) << row.input.substr(0, 20) << "... (" << row.input.size() << " bytes)";
  }
  // The count covers the whole text even when it is refused: 4300 + 2 digits give 4302, not the
  // 4301 at which the limit is first passed.
  EXPECT_EQ(parse_int_text(ones + "11").digit_count, 4302u);
  EXPECT_EQ(parse_int_text(ones).value->digits(), ones);
}

TEST(int_text_test, floor_residue_modulo_m) {
  struct Row {
    std::string input;
    std::uint64_t residue;
  };
  // The residue lies in 0..M-1 for negative values too, unlike C++'s %, which would give -5 for
  // -5; here it is 100000007 - 5 = 100000002. For 10^30: 10^8 is -7 modulo M, so 10^24 is -343 and
  // 10^30 is -343000000, which plus 4 * 100000007 is 57000028.
  const Row rows[] = {
      {"0", 0},
      {"1", 1},
      {"-1", 100000006},
      {"-5", 100000002},
      {"100000007", 0},
      {"-100000007", 0},
      {"100000008", 1},
      {"1" + repeat("0", 30), 57000028},      // 10^30
      {"-1" + repeat("0", 30), 100000007 - 57000028},
      {"18446744073709551616", 37556848},  // 2^64
  };
  for (const auto& row : rows)
    EXPECT_EQ(parse_int_text(row.input).value->floor_residue(lcg_random::M), row.residue) << row.input;
}

TEST(int_text_test, compares_with_64_bit_bounds) {
  constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
  constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
  struct Row {
    std::string input;
    std::int64_t bound;
    std::strong_ordering expected;
  };
  // The rows step one past each bound, then to lengths where a conversion to 64 bits would
  // mislead: 2^64 - 1 would wrap to -1 and seem less than MAX. The last two have opposite signs to
  // their bounds, so the sign must decide before the length does.
  const Row rows[] = {
      {"0", 0, std::strong_ordering::equal},
      {"-0", 0, std::strong_ordering::equal},
      {"5", 7, std::strong_ordering::less},
      {"-5", -7, std::strong_ordering::greater},
      {"9223372036854775807", MAX, std::strong_ordering::equal},
      {"9223372036854775808", MAX, std::strong_ordering::greater},
      {"-9223372036854775808", MIN, std::strong_ordering::equal},
      {"-9223372036854775809", MIN, std::strong_ordering::less},
      {"18446744073709551615", MAX, std::strong_ordering::greater},   // 2^64 - 1: 20 digits
      {"99999999999999999999", MAX, std::strong_ordering::greater},
      {"-99999999999999999999", MIN, std::strong_ordering::less},
      {"12345678901234567890123", MIN, std::strong_ordering::greater},
      {"-12345678901234567890123", MAX, std::strong_ordering::less},
  };
  for (const auto& row : rows)
    EXPECT_EQ(parse_int_text(row.input).value->compare(row.bound), row.expected) << row.input << " vs " << row.bound;
}

TEST(int_text_test, converts_only_what_fits) {
  // to_int64 gives an optional; an empty one compares unequal to any number, so a failed
  // conversion fails here without being dereferenced.
  EXPECT_EQ(parse_int_text("-9223372036854775808").value->to_int64(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(parse_int_text("9223372036854775807").value->to_int64(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(parse_int_text("-0012").value->to_int64(), -12);
  EXPECT_FALSE(parse_int_text("9223372036854775808").value->to_int64());
  EXPECT_FALSE(parse_int_text("-9223372036854775809").value->to_int64());
  // The minimum is the one value whose magnitude, 2^63, does not fit in int64_t, so plain negation
  // would overflow.
  EXPECT_EQ(IntText(std::numeric_limits<std::int64_t>::min()).canonical(), "-9223372036854775808");
  EXPECT_EQ(IntText(0), IntText());
  EXPECT_EQ(IntText(-42), *parse_int_text("-4_2").value);
}

TEST(quote_text_test, escapes_as_documented) {
  struct Row {
    std::string input;
    std::string quoted;
  };
  const Row rows[] = {
      {"abc", "'abc'"},
      {"12a", "'12a'"},
      {"1.5", "'1.5'"},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"'\"", "'\\'\"'"},                        // both: apostrophe delimits and is escaped
      {"a\\b", "'a\\\\b'"},
      {"\t\n\r", "'\\t\\n\\r'"},
      {std::string("\0\x1b\x7f", 3), "'\\x00\\x1b\\x7f'"},
      {"\u0085\u00a0", "'\\x85\\xa0'"},
      {"1\u30002", "'1\\u30002'"},               // ideographic space inside
      {"\u200b\u200f\ufeff", "'\\u200b\\u200f\\ufeff'"},  // zero-width space, RTL mark, BOM
      {"\u2028\u2029", "'\\u2028\\u2029'"},
      {"\ue000", "'\\ue000'"},                    // private use
      {"\U0010ffff\U000e0001", "'\\U0010ffff\\U000e0001'"},  // unassigned-ish, tag character (Cf)
      {"\xed\xa0\x80", "'\\ud800'"},             // unpaired surrogate
      {"\xff", "'\\xff'"},                        // not UTF-8 at all
      {"数量１２", "'数量１２'"},
      {" ", "' '"},
  };
  for (const auto& row : rows) EXPECT_EQ(lcg_random::quote_text(row.input), row.quoted) << row.input;
}

}  // namespace
