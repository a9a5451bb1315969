// The batch writer's lines of values below 10^8, formatted four values at a
// time on AVX2 (see wide.h): the default lines, narrower fields and numbered
// lines. Each function writes exactly the bytes of the portable formatter for
// the same values, and may touch up to 8 bytes past the end it returns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wide/wide.h"

namespace lcg_random::avx2 {

#if LCG_HAVE_AVX2
// n (a multiple of 4) values of 0..99999999, each right-aligned in eight
// characters and a line feed: 9 bytes a line.
char* put_default(char* p, const std::int64_t* v, std::size_t n);

// n (a multiple of 4) values of 0..99999999, each right-aligned in width
// (at most 8) characters and a line feed: at most 9 bytes a line.
char* put_narrow(char* p, const std::int64_t* v, std::size_t n, unsigned width);

// "i v" lines for n (a multiple of 4) values of 0..99999999, numbered from
// index + 1 with index + n < 10^8: at most 18 bytes a line.
char* put_numbered(char* p, const std::int64_t* v, std::size_t n, std::int64_t index);
#endif

}  // namespace lcg_random::avx2
