#include "lcg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "entropy.h"
#include "test_util.h"

using lcg_random::IntText;
using lcg_random::LCG;

namespace {

LCG seeded(const std::string& seed) { return LCG(*lcg_random::parse_int_text(seed).value); }

constexpr auto I64_MIN = std::numeric_limits<std::int64_t>::min();
constexpr auto I64_MAX = std::numeric_limits<std::int64_t>::max();

TEST(lcg_test, constants) {
  EXPECT_EQ(lcg_random::M, 100000007u);
  EXPECT_EQ(lcg_random::A, 87283u);
  EXPECT_EQ(lcg_random::RANGE_HI, 99999999);
}

// Golden values worked out independently of this code.
TEST(lcg_test, golden_states_and_values) {
  LCG g = seeded("985965");
  const std::uint64_t states[] = {57977075, 12682997, 9949661, 36200275, 68381653};
  for (std::uint64_t s : states) {
    g.next_01();
    EXPECT_EQ(g.x(), s);
  }
  // Reseeding replays the same sequence.
  const std::vector<std::int64_t> values = {621793, 214146, 189546, 425802, 715434};
  EXPECT_EQ(seeded("985965").next_batch(5, 100000, 999999), values);
  EXPECT_EQ(seeded("985965").next_batch(5, 100000, 999999), values);

  EXPECT_EQ(seeded("12345").next_batch(3), (std::vector<std::int64_t>{77508559, 79605332, 92230280}));
  LCG one = seeded("1");
  for (std::uint64_t s : {87283u, 18321557u, 60347694u}) {
    one.next_01();
    EXPECT_EQ(one.x(), s);
  }
}

TEST(lcg_test, seeding_reduces_and_avoids_zero) {
  struct Row {
    std::string seed;
    std::uint64_t state;
  };
  const Row rows[] = {
      {"0", 1},
      {"100000007", 1},
      {"-100000007", 1},
      {"-1", 100000006},
      {"-5", 100000002},
      {"1000000000000000000000000000000", 57000028},  // 10^30
      {"100000006", 100000006},                         // largest state: A * x stays exact
  };
  for (const auto& row : rows) EXPECT_EQ(seeded(row.seed).x(), row.state) << row.seed;
  EXPECT_EQ(seeded("0").next_batch(5, 1, 10), (std::vector<std::int64_t>{1, 2, 7, 3, 4}));
  EXPECT_EQ(seeded("100000007").next_batch(5, 1, 10), (std::vector<std::int64_t>{1, 2, 7, 3, 4}));

  LCG top = seeded("100000006");
  top.next_01();
  EXPECT_EQ(top.x(), 100000007u - 87283u);  // A * (M - 1) = -A mod M
}

TEST(lcg_test, double_computation_is_the_contract) {
  // Here the double result is one above the exact floor(x * span / M).
  LCG a = seeded("28606804");
  EXPECT_EQ(a.next_int(1, 99990008), 87490008);
  EXPECT_EQ(a.x(), 87498756u);
  EXPECT_EQ(seeded("5868268").next_int(1, 70000005), 69999999);
}

TEST(lcg_test, ranges_across_the_64_bit_span) {
  struct Row {
    std::int64_t lo, hi;
    std::vector<std::int64_t> expected;
  };
  // Expected values from an independent implementation with exact integers.
  const Row rows[] = {
      {1, 9, {7, 8, 9, 4, 4}},
      {-20, -10, {-12, -12, -10}},
      {1, 10000000000, {7750855958, 7960533243}},
      {I64_MIN, I64_MAX, {5074433583053645824, 5461219905095245824, 7790111773539168256}},
      {I64_MAX - 4, I64_MAX, {I64_MAX - 1, I64_MAX - 1, I64_MAX, I64_MAX - 3, I64_MAX - 2}},
      {10, 5, {7, 7, 7, 9, 9}},     // hi < lo: the formula as it stands
      {10, 9, {10, 10, 10}},        // span 0: always lo
  };
  for (const auto& row : rows) {
    EXPECT_EQ(seeded("12345").next_batch(static_cast<std::int64_t>(row.expected.size()), row.lo, row.hi),
              row.expected)
        << row.lo << ".." << row.hi;
  }
}

TEST(lcg_test, results_stay_in_range_at_the_extremes) {
  struct Range {
    std::int64_t lo, hi;
  };
  const Range ranges[] = {{I64_MIN, I64_MAX}, {I64_MIN, I64_MIN + 1}, {I64_MAX - 1, I64_MAX},
                          {I64_MIN, 0},       {-1, I64_MAX},          {1, 99999999}};
  // 60586831 steps to the largest state, 0 to the smallest but one.
  for (const char* seed : {"60586831", "100000006", "0", "12345"}) {
    for (const auto& r : ranges) {
      LCG g = seeded(seed);
      for (int i = 0; i < 1000; ++i) {
        const std::int64_t v = g.next_int(r.lo, r.hi);
        ASSERT_GE(v, r.lo) << seed;
        ASSERT_LE(v, r.hi) << seed;
      }
    }
  }
  // Seed 60586831 steps to state M-1: u = (M-1)/M, the largest next_01 gives.
  EXPECT_EQ(seeded("60586831").next_int(I64_MIN, I64_MAX), 9223371852387348480);
}

TEST(lcg_test, single_value_range_and_empty_batches) {
  LCG g = seeded("12345");
  EXPECT_EQ(g.next_int(5, 5), 5);
  EXPECT_EQ(g.x(), 77508565u);  // advanced once all the same
  const std::uint64_t before = g.x();
  EXPECT_TRUE(g.next_batch(0).empty());
  EXPECT_TRUE(g.next_batch(-3).empty());
  EXPECT_EQ(g.x(), before);
}

void failing_reader(unsigned char*, std::size_t) { throw lcg_random::EntropyError("no entropy here"); }
void fixed_reader(unsigned char* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(i + 1);
}

TEST(lcg_test, entropy_seeding) {
  // Bytes 01..08 big-endian: 0x0102030405060708 mod M.
  lcg_random::set_entropy_reader(fixed_reader);
  EXPECT_EQ(LCG().x(), 0x0102030405060708ull % 100000007ull);
  lcg_random::set_entropy_reader(failing_reader);
  EXPECT_THROW(LCG(), lcg_random::EntropyError);
  lcg_random::set_entropy_reader(nullptr);

  // Two system-seeded generators differ except with probability about 1e-8 per pair.
  int same = 0;
  for (int i = 0; i < 3; ++i) same += LCG().next_batch(4) == LCG().next_batch(4);
  EXPECT_LT(same, 3);
}

}  // namespace

namespace {

// Distinct values of value_at(x, 0, span - 1) over one period, counted by
// walking the states in order; valid because value_at is monotone in the
// state, which the walk checks as it goes.
std::uint64_t distinct_in_a_period(std::uint64_t span) {
  const auto hi = static_cast<std::int64_t>(span - 1);
  std::int64_t prev = LCG::value_at(1, 0, hi);
  std::uint64_t distinct = 1;
  for (std::uint64_t x = 2; x < lcg_random::M; ++x) {
    const std::int64_t t = LCG::value_at(x, 0, hi);
    if (t < prev) ADD_FAILURE() << "not monotone at span " << span << ", state " << x;
    distinct += t != prev;
    prev = t;
  }
  return distinct;
}

TEST(lcg_test, unique_capacity_at_the_edge_spans_by_brute_force) {
  constexpr std::uint64_t M = lcg_random::M;
  for (std::uint64_t span = M - 5; span <= M + 5; ++span) {
    const std::uint64_t counted = distinct_in_a_period(span);
    EXPECT_EQ(lcg_random::unique_capacity(1, static_cast<std::int64_t>(span)), counted) << "span " << span;
  }
  EXPECT_EQ(lcg_random::unique_capacity(1, static_cast<std::int64_t>(M)), 95241491u);
}

TEST(lcg_test, unique_capacity_elsewhere) {
  EXPECT_EQ(lcg_random::unique_capacity(5, 5), 1u);
  EXPECT_EQ(lcg_random::unique_capacity(1, 99999999), 99999999u);
  EXPECT_EQ(lcg_random::unique_capacity(-10, 10), 21u);
  EXPECT_EQ(lcg_random::unique_capacity(1, I64_MAX), lcg_random::M - 1);
  EXPECT_EQ(lcg_random::unique_capacity(I64_MIN, I64_MAX), lcg_random::M - 1);  // span 2^64
}

TEST(lcg_test, unique_batches) {
  // The window's rule: 2, 1, 1, 2, 3, ... keeps 2, 1, 3.
  EXPECT_EQ(seeded("985965").next_unique_batch(3, 1, 3), (std::vector<std::int64_t>{2, 1, 3}));
  EXPECT_EQ(seeded("985965").next_unique_batch(0, 1, 3), std::vector<std::int64_t>{});
  EXPECT_THROW(seeded("1").next_unique_batch(4, 1, 3), std::invalid_argument);

  // The whole of a range, and wide ranges through the hashed set, agree with
  // a plain filter of the generator's stream.
  struct Row {
    std::int64_t count, lo, hi;
  };
  const Row rows[] = {{1000, 1, 1000}, {5000, 1, 1 << 20}, {3000, 0, 2000000000000}, {3000, I64_MIN, I64_MAX},
                      {2000, -1, 5000}};
  for (const auto& row : rows) {
    LCG plain = seeded("12345");
    std::vector<std::int64_t> expected;
    while (expected.size() < static_cast<std::size_t>(row.count)) {
      const std::int64_t v = plain.next_int(row.lo, row.hi);
      if (std::find(expected.begin(), expected.end(), v) == expected.end()) expected.push_back(v);
    }
    LCG g = seeded("12345");
    EXPECT_EQ(g.next_unique_batch(row.count, row.lo, row.hi), expected) << row.lo << ".." << row.hi;
    EXPECT_EQ(g.x(), plain.x()) << "repeats advance the state too";
  }
}

TEST(lcg_test, discard_jumps_ahead) {
  constexpr std::uint64_t PERIOD = lcg_random::M - 1;
  for (const std::uint64_t n : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{1000}}) {
    LCG stepped = seeded("985965");
    for (std::uint64_t i = 0; i < n; ++i) stepped.next_01();
    LCG jumped = seeded("985965");
    jumped.discard(n);
    EXPECT_EQ(jumped.x(), stepped.x()) << n;
    jumped = seeded("985965");
    jumped.discard(n + PERIOD);  // a whole period comes back to the start
    EXPECT_EQ(jumped.x(), stepped.x()) << n;
  }
  // From state 1 the state after n steps is A^n mod M (Python's pow).
  LCG far = seeded("1");
  far.discard(std::uint64_t{1} << 62);
  EXPECT_EQ(far.x(), 54716784u);
  far.discard(~std::uint64_t{0});
  EXPECT_EQ(far.x(), 65129562u);
}

}  // namespace

namespace {

TEST(lcg_test, fill_matches_next_int_call_for_call) {
  struct Row {
    std::size_t n;
    std::int64_t lo, hi;
  };
  // Around each path's lane counts (16, 32), every kind of span: the 32-bit
  // lanes' (up to 2^31) and past them, up to 2^64, negative and single ones.
  const Row rows[] = {{0, 1, 9}, {1, 1, 9}, {15, 1, 99999999}, {16, 1, 99999999}, {17, 100000, 999999},
                      {31, 1, 99999999}, {32, 1, 99999999}, {33, -50000000, 49999999}, {65, 0, 2147483647},
                      {70, 0, 2147483648}, {1000, 1, 99999999}, {1003, -20, -10}, {999, I64_MIN, I64_MAX},
                      {100, 10, 5}, {64, 5, 5}, {333, 1, 10000000000}, {4096, I64_MIN, 0},
                      {777, -(std::int64_t{1} << 53), std::int64_t{1} << 53}, {500, I64_MAX - 1000, I64_MAX},
                      {1000000, 1, 99999999}};
  for (const auto isa : runnable_isas()) {
    const UsingIsa using_isa(isa);
    for (const char* seed : {"28606804", "1", "100000006"}) {
      for (const auto& row : rows) {
        LCG a = seeded(seed);
        LCG b = seeded(seed);
        std::vector<std::int64_t> filled(row.n);
        a.fill(filled.data(), row.n, row.lo, row.hi);
        for (std::size_t i = 0; i < row.n; ++i)
          ASSERT_EQ(filled[i], b.next_int(row.lo, row.hi)) << isa_name(isa) << " " << row.n << " at " << i;
        EXPECT_EQ(a.x(), b.x()) << isa_name(isa) << " " << row.n;
      }
    }
  }
}

}  // namespace
