// For the sources of the wide paths only: the intrinsics, with GCC's
// warning about the undefined operand its own intrinsics pass
// (_mm512_undefined_*) silenced in that source.
#pragma once

#include "wide/wide.h"

#if LCG_HAVE_AVX512 || LCG_HAVE_AVX2
#include <immintrin.h>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#endif
