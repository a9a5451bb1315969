// The batch writer's lines formatted eight values at a time on AVX-512 (see
// wide.h and format.h): the digits computed in vector lanes, the lines laid
// out by byte permutes and packed by byte compresses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wide/format.h"
#include "wide/wide.h"

namespace lcg_random::avx512 {

struct Formatter {
  static constexpr wide::Limits LIMITS{
      .group = 8,
      .max_width = 15,  // a line and its line feed fill a slot of sixteen bytes
      .index_limit = 10000000000,
      .default_line = 9,
      .short_line = 16,
      .numbered_line = 32,  // two slots
      .overrun = 64,        // each compress stores a whole register
  };

  // Values of 0..99999999 in a field wider than their eight characters
  // have lines of one length, width + 1 bytes: eight of them are two byte
  // permutes (put_short). Source byte FIXED_FEED is the line feed,
  // FIXED_BLANK a blank, and those below 64 a lane's characters.
  static constexpr unsigned FIXED_MIN_WIDTH = 9;
  static constexpr std::uint8_t FIXED_FEED = 64, FIXED_BLANK = 65;

  // A writer's lines: right-aligned in width characters (numbered lines
  // take no width), and for a width of FIXED_MIN_WIDTH .. max_width, the
  // permutes' indexes of eight fixed-length lines.
  struct Layout {
    explicit Layout(unsigned width_) : width(width_) {
      if (width < FIXED_MIN_WIDTH || width > LIMITS.max_width) return;
      const unsigned line = width + 1, blanks = width - 8;
      static_assert(8 * (LIMITS.max_width + 1) <= sizeof fixed);
      for (unsigned b = 0; b < 8 * line; ++b) {
        const unsigned lane = b / line, at = b % line;
        fixed[b / 64][b % 64] =
            at < blanks ? FIXED_BLANK : at < width ? static_cast<std::uint8_t>(8 * lane + at - blanks) : FIXED_FEED;
      }
    }
    unsigned width;
    alignas(64) std::uint8_t fixed[2][64] = {};
  };

#if LCG_HAVE_AVX512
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

}  // namespace lcg_random::avx512
