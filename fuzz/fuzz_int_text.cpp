// Properties of the integer syntax on arbitrary bytes.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz_check.h"
#include "int_text.h"
#include "lcg.h"

using lcg_random::IntText;

namespace {

// Residue of the canonical text modulo m, nine digits at a time in 128 bits.
std::uint64_t residue_by_chunks(const std::string& canonical, std::uint64_t m) {
  const bool negative = canonical[0] == '-';
  const std::string digits = negative ? canonical.substr(1) : canonical;
  unsigned __int128 r = 0;
  std::size_t head = digits.size() % 9;
  // The first chunk takes the odd digits so that the rest are whole nines: 20 digits split as 2,
  // 9, 9. A length divisible by nine starts with a full nine, since a zero-length chunk would
  // leave pos at 0 and loop for ever.
  if (head == 0) head = 9;
  for (std::size_t pos = 0; pos < digits.size();) {
    const std::size_t len = pos == 0 ? head : 9;
    std::uint64_t chunk = 0, scale = 1;
    for (std::size_t i = 0; i < len; ++i) chunk = chunk * 10 + static_cast<std::uint64_t>(digits[pos + i] - '0'), scale *= 10;
    // r stays below m, which is under 2^64, and scale is at most 10^9, so the product cannot
    // overflow 128 bits.
    r = (r * scale + chunk) % m;
    pos += len;
  }
  const auto q = static_cast<std::uint64_t>(r);
  // Floor residues are never negative: -10 modulo 7 has q = 3 and gives 4. The outer % m turns m
  // back into 0 when q is 0, as for -14.
  return negative ? (m - q) % m : q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto r = lcg_random::parse_int_text(text);
  check(r.ok() == r.value.has_value(), "value set exactly on success");
  if (!r.ok()) {
    check(r.error != lcg_random::ParseError::too_many_digits || r.digit_count > IntText::MAX_DIGITS, "limit");
    return 0;
  }
  const IntText& v = *r.value;
  const std::string canonical = v.canonical();
  check(v.digits().size() <= IntText::MAX_DIGITS, "digit limit");
  check(v.digits() == "0" || v.digits()[0] != '0', "no leading zeros");
  check(canonical != "-0", "no negative zero");
  const auto again = lcg_random::parse_int_text(canonical);
  check(again.ok() && *again.value == v, "canonical form parses back");

  for (std::uint64_t m : {lcg_random::M, std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{1} << 59})
    check(v.floor_residue(m) == residue_by_chunks(canonical, m), "floor residue");

  const auto n = v.to_int64();
  std::int64_t parsed = 0;
  const auto fc = std::from_chars(canonical.data(), canonical.data() + canonical.size(), parsed);
  const bool fits = fc.ec == std::errc() && fc.ptr == canonical.data() + canonical.size();
  check(n.has_value() == fits, "conversion agrees on what fits");
  constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
  constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
  if (n) {
    check(*n == parsed, "conversion value");
    // Compares with zero, both limits, the half and both neighbours; at a limit the neighbour
    // falls back to *n, because stepping past it would overflow.
    for (std::int64_t b : {std::int64_t{0}, MIN, MAX, *n, *n / 2, *n == MAX ? *n : *n + 1, *n == MIN ? *n : *n - 1})
      check(v.compare(b) == (*n <=> b), "comparison agrees with conversion");
  } else {
    // A value that does not fit lies beyond the limit on its own side, so the nearest int64
    // already decides the order.
    check(v.compare(v.negative() ? MIN : MAX) == (v.negative() ? std::strong_ordering::less : std::strong_ordering::greater),
          "out-of-range comparison");
  }
  return 0;
}
