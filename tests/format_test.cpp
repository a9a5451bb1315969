#include "fast_format.h"

#include <gtest/gtest.h>

#include "batch_writer.h"
#include "cli_util.h"
#include "wide/format_avx2.h"
#include "wide/format_avx512.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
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

// Values of lo..hi that reach every length and sign the range holds: its
// ends, 0, each power of ten and its neighbours, and a spread of lengths in
// between, shuffled by a fixed generator so that lines of all lengths meet
// in every group of eight.
std::vector<std::int64_t> values_of(std::int64_t lo, std::int64_t hi, std::size_t spread) {
  std::vector<std::int64_t> v = {lo, hi};
  const auto add = [&](std::int64_t x) {
    if (x >= lo && x <= hi) v.push_back(x);
  };
  add(0);
  std::int64_t p = 1;
  for (int k = 0; k <= 18; ++k) {
    for (std::int64_t x : {p - 1, p, p + 1}) add(x), add(-x);
    if (k < 18) p *= 10;
  }
  std::uint64_t state = 88172645463325252u;
  const auto next = [&state] { return state ^= state << 13, state ^= state >> 7, state ^= state << 17; };
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
  while (v.size() < spread) {
    // A length from 1 to 19 digits, then a value of about that size.
    const std::uint64_t scale = std::uint64_t{1} << (next() % 64);
    const std::uint64_t offset = next() % (scale < span ? scale : span == ~std::uint64_t{0} ? span : span + 1);
    v.push_back(static_cast<std::int64_t>(next() % 2 ? static_cast<std::uint64_t>(lo) + offset
                                                         : static_cast<std::uint64_t>(hi) - offset));
  }
  for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[next() % i]);
  return v;
}

// What the writer must give: std::to_chars, padded, a line each.
std::string reference_lines(const std::vector<std::int64_t>& values, bool numbered, unsigned width) {
  std::string out;
  std::int64_t i = 0;
  for (std::int64_t v : values) out += (numbered ? reference(++i, 0) + " " + reference(v, 0) : reference(v, width)) + "\n";
  return out;
}

// Where two texts of lines part, for a failure message of one line.
std::string first_difference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const std::size_t line_start = want.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = line_start == std::string::npos || at == 0 ? 0 : line_start + 1;
  return "line " + std::to_string(std::count(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(from), '\n') + 1) +
         ": got \"" + got.substr(from, got.find('\n', from) - from) + "\", want \"" +
         want.substr(from, want.find('\n', from) - from) + "\"";
}

// The writer's output for values put in pieces of the given sizes, in turn.
std::string writer_lines(const std::vector<std::int64_t>& values, bool numbered, unsigned width,
                         lcg_random::BatchWriter::Range range, const std::vector<std::size_t>& pieces) {
  std::FILE* f = std::tmpfile();
  {
    lcg_random::BatchWriter writer(f, numbered, width);
    for (std::size_t at = 0, k = 0; at < values.size(); ++k) {
      const std::size_t n = std::min(pieces[k % pieces.size()], values.size() - at);
      EXPECT_TRUE(writer.put(values.data() + at, n, range));
      at += n;
    }
    EXPECT_TRUE(writer.flush());
  }
  std::string s = read_back(f);
  std::fclose(f);
#if defined(_WIN32)
  // The stream is in text mode on Windows; the lines are compared as "\n".
  for (std::size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at, 1);
#endif
  return s;
}

TEST(format_test, every_path_writes_the_reference_lines) {
  struct Row {
    std::int64_t lo, hi;
  };
  // Each of the writer's ranges, and the narrowest and widest of each.
  const Row rows[] = {{1, 99999999},         {0, 9},
                      {-99999999, 99999999}, {-5, 5},
                      {0, 999999999},        {-999999999, 999999999},
                      {0, 9999999999},       {-9999999999, 9999999999},
                      {100000000, 100000009}, {-9999999999, -9999999990},
                      {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}};
  // Pieces around the wide paths' groups (8, 24, 40, 56 values) and whole
  // blocks, so every remainder meets every group boundary.
  const std::vector<std::size_t> pieces = {1, 7, 8, 9, 23, 24, 25, 55, 56, 57, 4096, 3, 40, 41};
  for (const auto& row : rows) {
    const auto values = values_of(row.lo, row.hi, 6000);
    const auto range = lcg_random::BatchWriter::range_of(row.lo, row.hi);
    for (const bool numbered : {false, true}) {
      for (unsigned width = 0; width <= (numbered ? 0u : 21u); ++width) {
        const std::string expected = reference_lines(values, numbered, width);
        for (const auto isa : runnable_isas()) {
          const UsingIsa using_isa(isa);
          const std::string got = writer_lines(values, numbered, width, range, pieces);
          ASSERT_TRUE(got == expected) << isa_name(isa) << " " << row.lo << ".." << row.hi << " width " << width
                                       << (numbered ? " numbered, " : ", ") << first_difference(got, expected);
        }
      }
    }
  }
}

TEST(format_test, every_path_fills_and_drains_the_buffer_alike) {
  // Far more than one buffer of lines, in whole blocks: the buffer drains
  // between groups of eight, the numbering runs on across the pieces, and a
  // block starts at the buffer's first byte (where a path that wrote before
  // its lines would be caught by AddressSanitizer).
  using Range = std::pair<std::int64_t, std::int64_t>;
  for (const auto& [lo, hi] : {Range{-99999999, 99999999}, Range{1, 99999999}, Range{0, 999999999}}) {
    const auto values = values_of(lo, hi, 300000);
    const auto range = lcg_random::BatchWriter::range_of(lo, hi);
    for (const auto isa : runnable_isas()) {
      const UsingIsa using_isa(isa);
      for (const bool numbered : {false, true}) {
        const std::string got = writer_lines(values, numbered, 8, range, {4096, 5});
        const std::string want = reference_lines(values, numbered, 8);
        EXPECT_TRUE(got == want) << isa_name(isa) << " " << lo << ".." << hi << (numbered ? " numbered, " : ", ")
                                 << first_difference(got, want);
      }
    }
  }
}

// Numbered lines from the first numbers of the rows below, straight from a
// wide formatter F, as far as its index limit takes them.
template <typename F>
void check_numbered_lines_past_the_index_edges(const char* name) {
  struct Row {
    std::int64_t first;
    std::int64_t lo, hi;
  };
  // Indexes that gain a digit (9 to 10, ..., 9999999 to 10^7, within a
  // group of lines or between two; AVX2 lines change form at 10^7), run up
  // to 99999999, cross 10^8 or end just below 10^10, which a test through
  // the writer would need billions of lines to reach; plain values take the
  // decimal count. From 100000 - 112: 10^5 is the last number of the second
  // block of 56 (the AVX-512 lines take a block whose numbers share their
  // digit count by the fast way).
  const Row rows[] = {{0, 0, 99999999},           {99999 - 301, 0, 99999999},  {100000 - 112, 0, 99999999},
                      {999999 - 6, 1, 99999999},   {9999999 - 5, 0, 99999999},
                      {9999999 - 300, 0, 99999999},
                      {99999999 - 560, -99999999, 99999999}, {99999999 - 560, 0, 9999999999},
                      {99999900, -9999999999, 9999999999},   {9999999999 - 560, 0, 99999999}};
  using W = lcg_random::BatchWriter;
  const typename F::Layout layout(0);
  for (const auto& row : rows) {
    const auto values = values_of(row.lo, row.hi, 560);
    if (static_cast<std::uint64_t>(row.first) + values.size() >= F::LIMITS.index_limit) continue;
    std::string expected;
    for (std::size_t i = 0; i < values.size(); ++i)
      expected += reference(row.first + static_cast<std::int64_t>(i) + 1, 0) + " " + reference(values[i], 0) + "\n";
    std::vector<char> buf(F::LIMITS.room(values.size(), F::LIMITS.numbered_line));
    const auto range = W::range_of(row.lo, row.hi);
    const lcg_random::wide::Shape shape{W::may_be_negative(range), W::may_reach_1e8(range), W::under_1e9(range)};
    const char* end = F::put_numbered(buf.data(), buf.data() + buf.size(), values.data(), values.size(),
                                      static_cast<std::uint64_t>(row.first), layout, shape);
    const std::string got(buf.data(), static_cast<std::size_t>(end - buf.data()));
    EXPECT_TRUE(got == expected) << name << " from " << row.first << ", " << first_difference(got, expected);
  }
}

TEST(format_test, wide_numbered_lines_past_the_index_edges) {
#if LCG_HAVE_AVX512
  if (lcg_random::can_run(lcg_random::Isa::avx512))
    check_numbered_lines_past_the_index_edges<lcg_random::avx512::Formatter>("avx512");
#endif
#if LCG_HAVE_AVX2
  if (lcg_random::can_run(lcg_random::Isa::avx2))
    check_numbered_lines_past_the_index_edges<lcg_random::avx2::Formatter>("avx2");
#endif
}

}  // namespace
