// The batch writer's lines of short values (|v| < 10^10), formatted four at
// a time on AVX2 (see wide.h): the digits are computed in vector lanes, each
// line picked from them by one byte shuffle. Each function writes exactly
// the bytes of the portable formatter for the same values, and may touch up
// to 16 bytes past the end it returns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wide/wide.h"

namespace lcg_random::avx2 {

// The widest field put_short takes: a line and its line feed fill one
// 16-byte store.
inline constexpr unsigned MAX_SHORT_WIDTH = 15;

#if LCG_HAVE_AVX2
// n (a multiple of 4) values of 0..99999999, each right-aligned in eight
// characters and a line feed: 9 bytes a line.
char* put_default(char* p, const std::int64_t* v, std::size_t n);

// n (a multiple of 4) values with |v| < 10^10, each right-aligned in width
// (at most MAX_SHORT_WIDTH) characters and a line feed: at most 16 bytes a line.
// is_signed: values may be negative; high: they may reach 10^8; under_1e9:
// they stay below 10^9.
char* put_short(char* p, const std::int64_t* v, std::size_t n, unsigned width, bool is_signed, bool high,
                bool under_1e9);

// "i v" lines for n (a multiple of 4) values as put_short's, numbered from
// index + 1, with index + n < 10^8: at most 21 bytes a line.
char* put_numbered(char* p, const std::int64_t* v, std::size_t n, std::int64_t index, bool is_signed, bool high,
                   bool under_1e9);

#endif

}  // namespace lcg_random::avx2
