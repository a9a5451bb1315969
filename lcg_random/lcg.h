// LCG: the tool's one source of numbers, a multiplicative linear congruential
// generator x <- A*x mod M with the prime modulus M and the primitive root A.
// Values in a range come from the state's position in (0, 1), scaled by a
// fixed sequence of double operations, so a seed gives the same numbers on
// every platform. Not for cryptographic or security-related use.
//
//   lcg_random::LCG g(*lcg_random::parse_int_text("12345").value);
//   g.next_int();              // 77508559
//   g.next_int(1, 6);          // a die roll
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "distinct.h"
#include "int_text.h"

namespace lcg_random {

inline constexpr std::uint64_t M = 100000007;  // prime modulus
inline constexpr std::uint64_t A = 87283;      // primitive root modulo M
inline constexpr std::int64_t RANGE_HI = 99999999;  // default upper bound; the default lower bound is 1

// A^n mod M, at compile time: the step of n interleaved lanes.
constexpr std::uint64_t a_power(std::size_t n) {
  std::uint64_t p = 1;
  for (std::size_t i = 0; i < n; ++i) p = p * A % M;  // below 2^54
  return p;
}

class LCG {
 public:
  // Seeds from 8 bytes of system entropy (big-endian, mod M). Throws
  // EntropyError when the source fails; there is no fallback seed.
  LCG();
  // Seeds with the floor residue of seed mod M; a residue of 0 becomes 1,
  // since the zero state is a fixed point.
  explicit LCG(const IntText& seed);

  // Advances one step and returns state / M, a double in (0, 1).
  double next_01();

  // Advances one step and returns lo + trunc(next_01() * double(hi - lo + 1)).
  // The span is exact for any pair of 64-bit bounds (up to 2^64), and for
  // lo <= hi the result always lies in lo..hi. For hi < lo the same formula
  // applies with its negative span (results between hi + 2 and lo).
  std::int64_t next_int(std::int64_t lo = 1, std::int64_t hi = RANGE_HI) {
    _x = (A * _x) % M;  // A * x < 2^44: the unsigned 64-bit product is exact
    return value_at(_x, lo, hi);
  }

  // The value that next_int(lo, hi) gives when its step lands on state
  // (1..M-1): lo + trunc(double(state) / double(M) * double(hi - lo + 1)).
  static std::int64_t value_at(std::uint64_t state, std::int64_t lo, std::int64_t hi);

  // count results of next_int(lo, hi) in the order drawn; empty (and the
  // state unchanged) for count <= 0.
  std::vector<std::int64_t> next_batch(std::int64_t count, std::int64_t lo = 1,
                                       std::int64_t hi = RANGE_HI);

  // Writes n results of next_int(lo, hi) to out, in the order drawn, and
  // leaves the state where n calls would. Several steps are in flight at once
  // (the sequence split into interleaved lanes), so this is the fast way to
  // draw many values; the values are exactly next_int's.
  void fill(std::int64_t* out, std::size_t n, std::int64_t lo = 1, std::int64_t hi = RANGE_HI);

  // count distinct results of next_int(lo, hi) in first-drawn order: draws
  // until count distinct values are held, dropping repeats (which still
  // advance the state). Empty for count <= 0. Requires lo <= hi and throws
  // std::invalid_argument, before drawing, when count exceeds
  // unique_capacity(lo, hi), since the draw would never end.
  std::vector<std::int64_t> next_unique_batch(std::int64_t count, std::int64_t lo = 1,
                                              std::int64_t hi = RANGE_HI);

  // next_batch and next_unique_batch into out, whose storage they reuse: a
  // window that draws again and again touches no fresh memory for it.
  void next_batch(std::int64_t count, std::int64_t lo, std::int64_t hi, std::vector<std::int64_t>& out);
  void next_unique_batch(std::int64_t count, std::int64_t lo, std::int64_t hi, std::vector<std::int64_t>& out);

  // The same draw, handing the new values on a block at a time, in order,
  // to sink(values, n); the one loop behind every no-repeat batch. sink
  // returns false to stop the draw early (a failed write, say).
  template <typename Sink>
  void for_each_unique(std::int64_t count, std::int64_t lo, std::int64_t hi, Sink&& sink);

  // Advances the state by n steps at once (A^n mod M), as n calls of next_01
  // would, in time logarithmic in n.
  void discard(std::uint64_t n);

  // The current state, 1..M-1.
  std::uint64_t x() const { return _x; }

 private:
  static std::uint64_t _from_residue(std::uint64_t r) { return r == 0 ? 1 : r; }
  // Throws std::invalid_argument when a no-repeat draw of count could never end.
  static void _check_unique(std::int64_t count, std::int64_t lo, std::int64_t hi);

  std::uint64_t _x;
};

// How many distinct values next_int(lo, hi) yields within one period (lo <= hi),
// hence the largest count a no-repeat draw can reach: the span itself up to
// M - 1 values, M - 1 for wider ranges, and fewer for a span of exactly M.
std::uint64_t unique_capacity(std::int64_t lo, std::int64_t hi);

template <typename Sink>
void LCG::for_each_unique(std::int64_t count, std::int64_t lo, std::int64_t hi, Sink&& sink) {
  if (count <= 0) return;
  _check_unique(count, lo, hi);
  // Ends: every one of the unique_capacity values comes within one period.
  // Values are drawn a block at a time through fill's lanes; the state is
  // then put back to just after the last draw used, as one draw at a time
  // would have left it.
  DistinctSet seen(lo, hi);
  constexpr std::size_t BLOCK = 1024;
  std::int64_t drawn[BLOCK];
  std::int64_t fresh[BLOCK];
  for (std::int64_t found = 0; found < count;) {
    const std::uint64_t before = _x;
    fill(drawn, BLOCK, lo, hi);
    const auto room = static_cast<std::size_t>(std::min<std::int64_t>(BLOCK, count - found));
    std::size_t kept = 0;
    const std::size_t used = seen.insert_new(drawn, BLOCK, fresh, room, &kept);
    if (used < BLOCK) {
      _x = before;
      discard(used);
    }
    if (kept > 0 && !sink(static_cast<const std::int64_t*>(fresh), kept)) return;
    found += static_cast<std::int64_t>(kept);
  }
}

}  // namespace lcg_random
