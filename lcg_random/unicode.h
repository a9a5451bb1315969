// Character-level helpers shared by the integer syntax and the message quoting.
// Character properties come from ICU; only the white-space set is our own,
// because the integer syntax fixes it to exactly 25 code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lcg_random {

// Marks a byte that does not start a well-formed UTF-8 sequence.
inline constexpr char32_t INVALID_UTF8 = 0xFFFFFFFF;

// Decodes the code point that starts at text[pos] and advances pos past it.
// Accepts the 3-byte encodings of surrogates (U+D800..U+DFFF), so text that
// came from UTF-16 with an unpaired surrogate keeps it; rejects overlong
// forms, values above U+10FFFF and truncated sequences. On a bad byte it
// returns INVALID_UTF8 and advances pos by one.
char32_t decode_utf8(std::string_view text, std::size_t& pos);

// Appends c in UTF-8 (surrogates in their 3-byte form).
void append_utf8(std::string& out, char32_t c);

// The 25 white-space code points of the integer syntax: U+0009..U+000D,
// U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F and U+3000. U+001C..U+001F, U+200B and U+FEFF are not among them.
bool is_int_white_space(char32_t c);

// The value 0..9 of a Unicode decimal digit (general category Nd), or -1.
int decimal_digit_value(char32_t c);

// False for control, format, surrogate, private-use and unassigned code
// points, the line and paragraph separators and every space character other
// than U+0020; true for everything else.
bool is_printable(char32_t c);

}  // namespace lcg_random
