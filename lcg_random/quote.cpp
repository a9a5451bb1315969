/*
 * Builds a quoted copy of text one code point at a time. decode_utf8 moves pos past each one while
 * start keeps where it began, so printable characters are copied as their original bytes and the
 * rest are escaped.
 */
#include "quote.h"

#include <cstdio>

#include "unicode.h"

namespace lcg_random {

namespace {

// width is the least number of digits, padded with zeros: 7 with width 2 gives 07. The longest
// form, with eight digits, takes 11 bytes including the terminator.
void append_hex_escape(std::string& out, char prefix, int width, unsigned long value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\%c%0*lx", prefix, width, value);
  out += buf;
}

}  // namespace

std::string quote_text(std::string_view text) {
  const bool has_apostrophe = text.find('\'') != std::string_view::npos;
  const bool has_quote = text.find('"') != std::string_view::npos;
  const char delim = (has_apostrophe && !has_quote) ? '"' : '\'';

  std::string out;
  out.reserve(text.size() + 2);
  out += delim;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = decode_utf8(text, pos);
    if (c == INVALID_UTF8) {
      // Shows one byte only, since decode_utf8 moves on by one on failure.
      append_hex_escape(out, 'x', 2, static_cast<unsigned char>(text[start]));
    } else if (c == '\\' || c == static_cast<char32_t>(delim)) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (is_printable(c)) {
      out.append(text.substr(start, pos - start));
    } else if (c < 0x100) {
      append_hex_escape(out, 'x', 2, c);
    } else if (c < 0x10000) {
      append_hex_escape(out, 'u', 4, c);
    } else {
      append_hex_escape(out, 'U', 8, c);
    }
  }
  out += delim;
  return out;
}

}  // namespace lcg_random
