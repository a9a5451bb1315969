#include "lcg.h"

#include "entropy.h"

namespace lcg_random {

LCG::LCG() {
  unsigned char bytes[8];
  read_entropy(bytes, sizeof bytes);
  std::uint64_t v = 0;
  for (unsigned char b : bytes) v = (v << 8) | b;  // big-endian
  _x = _from_residue(v % M);
}

LCG::LCG(const IntText& seed) : _x(_from_residue(seed.floor_residue(M))) {}

double LCG::next_01() {
  // A * x < 2^44, so the unsigned 64-bit product is exact.
  _x = (A * _x) % M;
  return static_cast<double>(_x) / static_cast<double>(M);
}

std::int64_t LCG::next_int(std::int64_t lo, std::int64_t hi) {
  const double u = next_01();
  // All integer arithmetic is unsigned (mod 2^64), so no bound can overflow.
  const auto ulo = static_cast<std::uint64_t>(lo);
  const auto uhi = static_cast<std::uint64_t>(hi);
  if (lo <= hi) {
    // span = hi - lo + 1 in 1..2^64; 2^64 wraps to 0 in 64 bits.
    const std::uint64_t span = uhi - ulo + 1;
    const double span_d = span == 0 ? 18446744073709551616.0 : static_cast<double>(span);
    // u < 1 keeps u * span_d below span, hence below 2^64: t <= span - 1.
    const auto t = static_cast<std::uint64_t>(u * span_d);
    return static_cast<std::int64_t>(ulo + t);
  }
  // Negative span -(lo - hi - 1); negation is exact in double, and truncation
  // toward zero is symmetric, so t = -trunc(u * (lo - hi - 1)).
  const std::uint64_t neg_span = ulo - uhi - 1;
  const auto t = static_cast<std::uint64_t>(u * static_cast<double>(neg_span));
  return static_cast<std::int64_t>(ulo - t);
}

std::vector<std::int64_t> LCG::next_batch(std::int64_t count, std::int64_t lo, std::int64_t hi) {
  std::vector<std::int64_t> out;
  if (count <= 0) return out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) out.push_back(next_int(lo, hi));
  return out;
}

}  // namespace lcg_random
