// What the batch writer and each wide formatter (format_avx512.h,
// format_avx2.h) agree on. Each instruction set exports a Formatter with the
// same members: LIMITS, a Layout made once per writer, and put_default,
// put_short and put_numbered, which write exactly the portable formatter's
// bytes for the same values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lcg_random::wide {

// What the caller knows of every value of a call (BatchWriter::Range):
// is_signed, values may be negative; high, they may reach 10^8; under_1e9,
// they stay below 10^9 in magnitude. Every value has |v| < 10^10.
struct Shape {
  bool is_signed, high, under_1e9;
};

// The limits a formatter's caller keeps to.
struct Limits {
  std::size_t group;          // values are taken in whole groups: n a multiple of this
  unsigned max_width;         // put_short's widest field
  std::uint64_t index_limit;  // put_numbered: index + n stays below this
  std::size_t default_line;   // the most one line takes: put_default,
  std::size_t short_line;     //   put_short,
  std::size_t numbered_line;  //   put_numbered
  std::size_t overrun;        // bytes a call may touch past the end it returns

  // Room a call of n lines of line bytes each needs from p.
  constexpr std::size_t room(std::size_t n, std::size_t line) const { return n * line + overrun; }
};

}  // namespace lcg_random::wide
