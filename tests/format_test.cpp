#include "fast_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ff = lcg_random::fast_format;

namespace {

// The reference: std::to_chars, padded on the left.
std::string reference(std::int64_t v, unsigned width) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

TEST(format_test, padded_values_agree_with_to_chars) {
  std::vector<std::int64_t> values = {0, std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max()};
  // Every power of ten and its neighbours, both signs.
  std::int64_t p = 1;
  for (int k = 0;; ++k) {
    for (std::int64_t v : {p - 1, p, p + 1}) values.insert(values.end(), {v, -v});
    if (k == 18) break;  // 10^18 is the largest power of ten in 64 bits
    p *= 10;
  }
  for (unsigned width : {0u, 1u, 8u, 20u, 31u, 32u, 40u}) {
    for (std::int64_t v : values) {
      std::vector<char> buf(width + ff::SLACK + 32, '#');
      char* end = ff::put_padded(buf.data(), v, width);
      EXPECT_EQ(std::string(buf.data(), end), reference(v, width)) << v << " width " << width;
    }
  }
}

TEST(format_test, short_values_agree_with_to_chars) {
  // Every length and sign below 10^10 at its edges, and a spread between.
  std::vector<std::int64_t> values = {0};
  std::int64_t p = 1;
  for (int k = 0; k <= 10; ++k, p *= 10) {
    for (std::int64_t v : {p - 1, p, p + 1, 2 * p - 1, 5 * p + 3})
      if (v < static_cast<std::int64_t>(ff::SHORT_LIMIT)) values.insert(values.end(), {v, -v});
  }
  for (std::int64_t v = 1; v < static_cast<std::int64_t>(ff::SHORT_LIMIT); v = v * 3 + 7) values.insert(values.end(), {v, -v});
  const ff::Columns& columns = ff::Columns::get();
  for (unsigned width = 0; width <= 8; ++width) {
    for (std::int64_t v : values) {
      std::vector<char> buf(32, '#');
      char* end = ff::put_short(buf.data(), v, width, columns);
      EXPECT_EQ(std::string(buf.data(), end), reference(v, width)) << v << " width " << width;
      // The narrower forms, where the value lies in their range.
      const std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      if (m < 100000000u) {
        end = ff::put_short<true, false>(buf.data(), v, width, columns);
        EXPECT_EQ(std::string(buf.data(), end), reference(v, width)) << v << " width " << width << " signed";
      }
      if (v >= 0) {
        end = ff::put_short<false, true>(buf.data(), v, width, columns);
        EXPECT_EQ(std::string(buf.data(), end), reference(v, width)) << v << " width " << width << " high";
      }
      if (v >= 0 && m < 100000000u) {
        end = ff::put_short<false, false>(buf.data(), v, width, columns);
        EXPECT_EQ(std::string(buf.data(), end), reference(v, width)) << v << " width " << width << " plain";
      }
    }
  }
}

TEST(format_test, decimal_length) {
  EXPECT_EQ(ff::decimal_length(0), 1u);
  EXPECT_EQ(ff::decimal_length(9), 1u);
  EXPECT_EQ(ff::decimal_length(10), 2u);
  EXPECT_EQ(ff::decimal_length(99999999), 8u);
  EXPECT_EQ(ff::decimal_length(100000000), 9u);
  EXPECT_EQ(ff::decimal_length(~std::uint64_t{0}), 20u);
}

}  // namespace
