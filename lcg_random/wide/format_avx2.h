// The batch writer's default lines formatted four values at a time on AVX2
// (see wide.h). Writes exactly the bytes of the portable formatter for the
// same values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wide/wide.h"

namespace lcg_random::avx2 {

#if LCG_HAVE_AVX2
// n (a multiple of 4) values of 0..99999999, each right-aligned in eight
// characters and a line feed: 9 bytes a line.
char* put_default(char* p, const std::int64_t* v, std::size_t n);
#endif

}  // namespace lcg_random::avx2
