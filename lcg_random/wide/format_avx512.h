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

  // A writer's lines: right-aligned in width characters (numbered lines
  // take no width).
  struct Layout {
    explicit Layout(unsigned width_) : width(width_) {}
    unsigned width;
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
