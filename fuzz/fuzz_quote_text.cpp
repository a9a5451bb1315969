// Properties of message quoting on arbitrary bytes.
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "quote.h"
#include "unicode.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper-case hex is not written
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string out = lcg_random::quote_text(in);

  // Valid UTF-8 by ICU's strict decoder (no surrogates, no overlong forms).
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(out.size()); i < n;) {
    UChar32 c;
    U8_NEXT(out.data(), i, n, c);
    check(c >= 0, "output is valid UTF-8");
  }

  // Double quotes delimit only when the input has an apostrophe and no double quote, so it's
  // becomes "it's"; with both present the apostrophe delimits and has to be escaped inside.
  const bool apostrophe = in.find('\'') != std::string_view::npos;
  const bool quote = in.find('"') != std::string_view::npos;
  const char delim = (apostrophe && !quote) ? '"' : '\'';
  check(out.size() >= 2 && out.front() == delim && out.back() == delim, "delimiters");

  // Walk the inside: printable characters or escapes only; undo the escapes.
  std::string undone;
  // An invalid byte anywhere relaxes two later checks: a printable code may then appear as \x, and
  // the round trip is not compared.
  bool input_valid = true;
  for (std::size_t p = 0; p < in.size();)
    if (lcg_random::decode_utf8(in, p) == lcg_random::INVALID_UTF8) input_valid = false;
  // The size check above keeps this subtraction from wrapping.
  const std::string_view inner(out.data() + 1, out.size() - 2);
  for (std::size_t p = 0; p < inner.size();) {
    if (inner[p] == '\\') {
      check(p + 1 < inner.size(), "escape complete");
      const char e = inner[p + 1];
      p += 2;
      // Only the delimiter in use may be escaped; the other quote mark after a backslash gets
      // width 0 below and fails.
      if (e == '\\' || e == delim) { undone += e; continue; }
      if (e == 't') { undone += '\t'; continue; }
      if (e == 'n') { undone += '\n'; continue; }
      if (e == 'r') { undone += '\r'; continue; }
      const std::size_t width = e == 'x' ? 2 : e == 'u' ? 4 : e == 'U' ? 8 : 0;
      check(width != 0 && p + width <= inner.size(), "known escape");
      char32_t c = 0;
      for (std::size_t i = 0; i < width; ++i) {
        const int h = hex_value(inner[p + i]);
        check(h >= 0, "lower-case hex digits");
        c = c * 16 + static_cast<char32_t>(h);
      }
      p += width;
      check(!lcg_random::is_printable(c) || (e == 'x' && !input_valid), "only non-printables are escaped");
      check(width == 2 ? c < 0x100 : width == 4 ? c >= 0x100 && c < 0x10000 : c >= 0x10000, "shortest escape");
      lcg_random::append_utf8(undone, c);
      continue;
    }
    const std::size_t start = p;
    const char32_t c = lcg_random::decode_utf8(inner, p);
    check(c != lcg_random::INVALID_UTF8 && lcg_random::is_printable(c), "raw characters are printable");
    check(c != static_cast<char32_t>(delim), "delimiter escaped inside");
    undone.append(inner.substr(start, p - start));
  }
  // An escaped invalid byte is undone as a code point, so \xff comes back as the two bytes of
  // U+00FF and cannot match the input; only valid input is compared.
  if (input_valid) check(undone == in, "escapes undo to the input");
  return 0;
}
