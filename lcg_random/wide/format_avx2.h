// The batch writer's lines formatted four values at a time on AVX2 (see
// wide.h and format.h): the digits computed in vector lanes; the default
// lines stored a word a line, the others as 16-byte byte shuffles chosen by
// each value's code from the writer's Layout, or (numbers below 10^7, values
// below 10^9 in fields of eight) as a few stores a line without a table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wide/format.h"
#include "wide/wide.h"

namespace lcg_random::avx2 {

// A short value's line as one 16-byte shuffle of its source: the value's
// eight low characters, then the bytes named below. A value's code (0 ..
// CODES - 1) is its blanks (0..7), + 8 if negative, + 16 for each character
// of its part above 10^8; each code has a mask that picks its line out of the
// source, and the line's length with its line feed.
struct ShortLines {
  static constexpr int SIGN = 8, TENS = 9, ONES = 10, BLANK = 11, FEED = 15;  // bytes of the source
  static constexpr unsigned CODES = 48;

  // Lines right-aligned in width, with before blanks ahead of the field (the
  // space after a line's number): before + max(width, 11) + 1 <= 16.
  ShortLines(unsigned width, unsigned before);

  alignas(16) std::int8_t mask[CODES][16];
  std::uint8_t length[CODES];
};

struct Formatter {
  static constexpr wide::Limits LIMITS{
      .group = 4,
      .max_width = 15,  // a line and its line feed fill one 16-byte store
      .index_limit = 100000000,
      .default_line = 9,
      .short_line = 16,
      .numbered_line = 21,  // eight digits, a space, eleven characters, a line feed
      .overrun = 16,
  };

  // A writer's tables: its short lines in its width (none wider than
  // max_width: put_short takes no such width), and the value part of
  // numbered lines. Made once per writer: making them costs as much as
  // formatting some hundreds of lines.
  struct Layout {
    explicit Layout(unsigned width_)
        : width(width_), lines(width_ <= LIMITS.max_width ? width_ : 0, 0), numbered(0, 1) {}
    unsigned width;
    ShortLines lines, numbered;
  };

#if LCG_HAVE_AVX2
  // n values of 0..99999999, each right-aligned in eight characters and a
  // line feed.
  static char* put_default(char* p, const char* end, const std::int64_t* v, std::size_t n);

  // n values of shape, each right-aligned in layout.width (at most
  // LIMITS.max_width) characters and a line feed.
  static char* put_short(char* p, const char* end, const std::int64_t* v, std::size_t n, const Layout& layout,
                         wide::Shape shape);

  // "i v" lines for n values of shape, numbered from index + 1.
  static char* put_numbered(char* p, const char* end, const std::int64_t* v, std::size_t n, std::uint64_t index,
                            const Layout& layout, wide::Shape shape);
#endif
};

}  // namespace lcg_random::avx2
