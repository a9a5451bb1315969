// The batch writer's lines formatted eight values at a time on AVX-512 (see
// wide.h). Each function writes exactly the bytes of the portable formatter
// for the same values, and may touch up to 64 bytes past the end it returns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wide/wide.h"

namespace lcg_random::avx512 {

#if LCG_HAVE_AVX512
// n (a multiple of 8) values of 0..99999999, each right-aligned in eight
// characters and a line feed: 9 bytes a line.
char* put_default(char* p, const std::int64_t* v, std::size_t n);

// n (a multiple of 8) values with |v| < 10^10, each right-aligned in width
// (at most 15) characters and a line feed. is_signed: values may be
// negative; high: they may reach 10^8; under_1e9: they stay below 10^9. At
// most 16 bytes a line.
char* put_short(char* p, const std::int64_t* v, std::size_t n, unsigned width, bool is_signed, bool high,
                bool under_1e9);

// "i v" lines for n (a multiple of 8) values as put_short's, numbered from
// index + 1 with index + n < 10^10; index_high: index + n may reach 10^8.
// At most 32 bytes a line.
char* put_numbered(char* p, const std::int64_t* v, std::size_t n, std::int64_t index, bool index_high,
                   bool is_signed, bool high);
#endif

}  // namespace lcg_random::avx512
