#include "lcg.h"

#include "entropy.h"
#include "isa.h"
#include "wide/wide.h"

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

std::int64_t LCG::value_at(std::uint64_t state, std::int64_t lo, std::int64_t hi) {
  const double u = static_cast<double>(state) / static_cast<double>(M);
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
  next_batch(count, lo, hi, out);
  return out;
}

void LCG::next_batch(std::int64_t count, std::int64_t lo, std::int64_t hi, std::vector<std::int64_t>& out) {
  out.clear();
  if (count <= 0) return;
  out.resize(static_cast<std::size_t>(count));
  fill(out.data(), out.size(), lo, hi);
}

namespace {

constexpr std::size_t LANES = 16;

// One step of a lane, which skips over the other lanes' draws.
constexpr std::uint64_t A_LANES = a_power(LANES);

// x * A_LANES mod M for x < M; the product is below 2^54, exact in 64 bits.
inline std::uint64_t lane_next(std::uint64_t x) { return x * A_LANES % M; }

}  // namespace

void LCG::fill(std::int64_t* out, std::size_t n, std::int64_t lo, std::int64_t hi) {
  if (lo > hi || n < 2 * LANES) {
    for (std::size_t i = 0; i < n; ++i) out[i] = next_int(lo, hi);
    return;
  }
#if LCG_HAVE_AVX512
  if (n >= avx512::FILL_LANES && active_isa() == Isa::avx512) {
    _x = avx512::fill(_x, out, n, lo, hi);
    return;
  }
#endif
#if LCG_HAVE_AVX2
  if (n >= avx2::FILL_LANES && active_isa() == Isa::avx2 &&
      static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) < avx2::FILL_MAX_SPAN) {
    _x = avx2::fill(_x, out, n, lo, hi);
    return;
  }
#endif
  // Lane j holds the state of draw k*LANES + j + 1; each lane steps by
  // A^LANES, so the lanes' multiply-mod chains run side by side. The value
  // arithmetic is value_at's, operation for operation.
  std::uint64_t lane[LANES];
  std::uint64_t x = _x;
  for (std::size_t j = 0; j < LANES; ++j) lane[j] = x = A * x % M;
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
  const double span_d = span == 0 ? 18446744073709551616.0 : static_cast<double>(span);
  const double m = static_cast<double>(M);
  const auto ulo = static_cast<std::uint64_t>(lo);
  std::uint64_t last = x;  // the state of the latest draw written
  std::size_t i = 0;
  if (span != 0 && span <= (std::uint64_t{1} << 31)) {
    // Products below 2^31: the same operations in 32-bit integer lanes,
    // which convert to and from double two or four at a time. States are
    // below 2^27, so each conversion is exact, and truncation is the same.
    for (; i + LANES <= n; i += LANES) {
      last = lane[LANES - 1];
      std::int32_t state32[LANES];
      std::uint32_t t[LANES];
      for (std::size_t j = 0; j < LANES; ++j) state32[j] = static_cast<std::int32_t>(lane[j]);
      for (std::size_t j = 0; j < LANES; ++j)
        t[j] = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<double>(state32[j]) / m * span_d));
      for (std::size_t j = 0; j < LANES; ++j) out[i + j] = static_cast<std::int64_t>(ulo + t[j]);
      for (std::size_t j = 0; j < LANES; ++j) lane[j] = lane_next(lane[j]);
    }
  }
  for (; i + LANES <= n; i += LANES) {
    last = lane[LANES - 1];
    for (std::size_t j = 0; j < LANES; ++j) {
      const double u = static_cast<double>(lane[j]) / m;
      out[i + j] = static_cast<std::int64_t>(ulo + static_cast<std::uint64_t>(u * span_d));
      lane[j] = lane_next(lane[j]);
    }
  }
  // The lanes now hold the states of draws i+1 .. i+LANES.
  for (std::size_t j = 0; i < n; ++i, ++j) {
    out[i] = value_at(lane[j], lo, hi);
    last = lane[j];
  }
  _x = last;
}

void LCG::_check_unique(std::int64_t count, std::int64_t lo, std::int64_t hi) {
  if (count > 0 && (lo > hi || static_cast<std::uint64_t>(count) > unique_capacity(lo, hi)))
    throw std::invalid_argument("count exceeds the distinct values the range can yield");
}

std::vector<std::int64_t> LCG::next_unique_batch(std::int64_t count, std::int64_t lo, std::int64_t hi) {
  std::vector<std::int64_t> out;
  next_unique_batch(count, lo, hi, out);
  return out;
}

void LCG::next_unique_batch(std::int64_t count, std::int64_t lo, std::int64_t hi, std::vector<std::int64_t>& out) {
  out.clear();
  if (count <= 0) return;
  _check_unique(count, lo, hi);  // before making room for an impossible count
  // Appended, not zeroed first: each page is written once.
  out.reserve(static_cast<std::size_t>(count));
  for_each_unique(count, lo, hi, [&out](const std::int64_t* values, std::size_t n) {
    out.insert(out.end(), values, values + n);
    return true;
  });
}

void LCG::discard(std::uint64_t n) {
  // The state's order is M - 1 (A is a primitive root), so A^n = A^(n mod (M-1)).
  std::uint64_t e = n % (M - 1);
  std::uint64_t base = A;
  std::uint64_t factor = 1;
  while (e > 0) {  // operands stay below M < 2^27, so products fit 64 bits
    if (e & 1) factor = factor * base % M;
    base = base * base % M;
    e >>= 1;
  }
  _x = _x * factor % M;
}

// Why these numbers. The k-th step lands on state x, and the state runs
// through every x in 1..M-1 once per period, so the distinct values of a
// period are those of t(x) = trunc(fl(fl(x / M) * s)) over x = 1..M-1, with
// s = hi - lo + 1. Correct rounding is monotone, so t never decreases in x,
// and each rounding errs by a factor of at most 1 + 2^-53: the computed
// product is x*s/M within e <= (x*s/M) * 2^-52 < s * 2^-52.
//  - s <= M - 5: t(1) = 0 (s/M < 1 - 1/M, far from 1 next to e), and
//    t(M-1) = s - 1 (the exact s - s/M lies s/M - e above s - 1 and below s).
//    Between neighbours the exact product grows by s/M <= 1 - 5/M, and the
//    computed one by less than s/M + 2e < 1 - 5/M + 2*M*2^-52 < 1, so t grows
//    by 0 or 1 at each step and, being monotone, takes every value 0..s-1.
//  - s >= M + 5: the computed step exceeds s/M - 2e = s*(1/M - 2^-51) >= 1,
//    so t grows at every step: M - 1 states give M - 1 distinct values.
//  - M - 4 <= s <= M + 4: the bounds above are too loose, and a brute force
//    over one period (in the tests) counts s values below M, M - 1 above it,
//    and 95241491 at s = M, where rounding makes some neighbours meet.
std::uint64_t unique_capacity(std::int64_t lo, std::int64_t hi) {
  const std::uint64_t s = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
  if (s == 0) return M - 1;  // 2^64 values
  if (s < M) return s;
  if (s == M) return 95241491;
  return M - 1;
}

}  // namespace lcg_random
