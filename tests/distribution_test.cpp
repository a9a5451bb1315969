#include "distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <cstdint>
#include <string>
#include <vector>

#include "lcg.h"

using lcg_app::Distribution;

namespace {

// The regularized upper incomplete gamma function Q(a, x), by its series
// below a + 1 and its continued fraction above (the textbook method), kept
// apart from the library that the program uses.
double upper_gamma_q(double a, double x) {
  if (x <= 0) return 1;
  const double log_front = a * std::log(x) - x - std::lgamma(a);
  if (x < a + 1) {
    double term = 1 / a, sum = term;
    for (int k = 1; k < 100000 && std::abs(term) > std::abs(sum) * 1e-16; ++k) {
      term *= x / (a + k);
      sum += term;
    }
    return 1 - sum * std::exp(log_front);
  }
  const double tiny = 1e-300;
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i < 100000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::abs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::abs(c) < tiny) c = tiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::abs(step - 1) < 1e-16) break;
  }
  return std::exp(log_front) * h;
}

std::vector<std::int64_t> draw(std::int64_t count, std::int64_t lo, std::int64_t hi, bool repeats, std::uint64_t seed) {
  lcg_random::LCG gen{lcg_random::IntText(static_cast<std::int64_t>(seed))};
  return repeats ? gen.next_batch(count, lo, hi) : gen.next_unique_batch(count, lo, hi);
}

// Checks d against a computation of its own from the values: the bins cover
// [lo, hi] in order, their widths one integer apart at most, within the
// limits, every bin expecting MIN_EXPECTED values when there are two or more;
// each count by scanning the values; the expected counts, the statistic and
// the p-value.
void expect_matches(const Distribution &d, const std::vector<std::int64_t> &values, std::int64_t lo, std::int64_t hi,
                    bool repeats) {
  const std::int64_t integers = hi - lo + 1;
  const auto n = static_cast<std::int64_t>(values.size());
  ASSERT_FALSE(d.bins.empty());
  EXPECT_LE(static_cast<std::int64_t>(d.bins.size()), std::min<std::int64_t>(lcg_app::MAX_BINS, integers));
  EXPECT_EQ(d.bins.front().first, lo);
  EXPECT_EQ(d.bins.back().last, hi);
  double chi = 0;
  for (std::size_t i = 0; i < d.bins.size(); ++i) {
    const auto &b = d.bins[i];
    if (i > 0) {
      EXPECT_EQ(b.first, d.bins[i - 1].last + 1);
    }
    const std::int64_t size = b.last - b.first + 1;
    EXPECT_TRUE(size == d.narrowest || size == d.widest) << "bin " << i << " of " << size;
    std::int64_t count = 0;
    for (const std::int64_t v : values) count += v >= b.first && v <= b.last;
    EXPECT_EQ(b.count, count) << "bin " << i;
    const double expected = static_cast<double>(n) * static_cast<double>(size) / static_cast<double>(integers);
    EXPECT_DOUBLE_EQ(b.expected, expected);
    if (d.bins.size() > 1) {
      EXPECT_GE(expected, lcg_app::MIN_EXPECTED) << "bin " << i;
    }
    chi += (static_cast<double>(count) - expected) * (static_cast<double>(count) - expected) / expected;
  }
  if (!repeats && n < integers) chi *= static_cast<double>(integers - 1) / static_cast<double>(integers - n);
  EXPECT_NEAR(d.chi_square, chi, 1e-9 * std::max(1.0, chi));
  EXPECT_LE(d.widest - d.narrowest, 1);
  EXPECT_EQ(d.degrees, static_cast<int>(d.bins.size()) - 1);
  if (d.degrees > 0 && (repeats || n < integers)) {
    ASSERT_TRUE(d.p_value.has_value());
    EXPECT_NEAR(*d.p_value, upper_gamma_q(d.degrees / 2.0, chi / 2), 1e-10);
  } else {
    EXPECT_FALSE(d.p_value.has_value());
  }
}

TEST(distribution_test, bins_and_test_against_own_computation) {
  const struct {
    std::int64_t count, lo, hi;
    bool repeats;
    std::size_t bins;  // what the limits give
  } runs[] = {
      {20, 7, 7, true, 1},              // a range of one value
      {1000, 1, 10, true, 10},          // fewer integers than bins: one bin each
      {8, 1, 10, false, 1},             // too few values for two bins
      {100, -30, 20, true, 17},         // at most 20 bins for 100 values: 17 of 3 integers
      {100000, 1, 99999999, true, 50},  // the full range
      {100000, 1, 99999999, false, 50},
      {600, 1, 1000, false, 50},  // distinct values, most of the range
      {20, 1, 20, false, 4},      // every integer once
      {250, 1, 2451, true, 49},   // 50 bins of 49 or 50 integers would expect 4.998 in some
      {250, 1, 2451, false, 49},
  };
  for (const auto &r : runs) {
    SCOPED_TRACE(std::to_string(r.count) + " of [" + std::to_string(r.lo) + ", " + std::to_string(r.hi) + "]" +
                 (r.repeats ? " with repeats" : " distinct"));
    const auto values = draw(r.count, r.lo, r.hi, r.repeats, 985965);
    const Distribution d = lcg_app::distribution(values, r.lo, r.hi, r.repeats);
    EXPECT_EQ(d.bins.size(), r.bins);
    expect_matches(d, values, r.lo, r.hi, r.repeats);
  }
}

TEST(distribution_test, p_values_of_uniform_runs_spread_and_a_skewed_run_fails) {
  // Over many seeds a uniform draw's p-values average about one half, with
  // repeats and without (where the hypergeometric correction matters: without
  // it the statistic halves here and the p-values crowd near 1).
  for (const bool repeats : {true, false}) {
    double sum = 0;
    const int runs = 200;
    for (int s = 1; s <= runs; ++s) {
      const auto values = draw(5000, 1, 10000, repeats, 1000 + 7919 * static_cast<std::uint64_t>(s));
      sum += *lcg_app::distribution(values, 1, 10000, repeats).p_value;
    }
    EXPECT_NEAR(sum / runs, 0.5, 0.1) << (repeats ? "with repeats" : "distinct");
  }
  // All values in the lower half of the range: far from uniform.
  const auto low = draw(1000, 1, 500, true, 985965);
  const Distribution d = lcg_app::distribution(low, 1, 1000, true);
  ASSERT_TRUE(d.p_value.has_value());
  EXPECT_LT(*d.p_value, 1e-10);
  EXPECT_NE(lcg_app::distribution_summary(d).find("p 值 < 0.0001"), std::string::npos);
}

// Uniform runs of ranges that do not split evenly into bins: p < 0.01 and
// p < 0.001 come at their nominal rates, within four standard deviations of
// the binomial count (bins of unequal expectations, say a last bin of one
// integer, inflate the small p-values several times). The values come from
// the standard library's Mersenne Twister, so that only the binning and the
// test are on trial.
TEST(distribution_test, small_p_values_come_at_their_nominal_rates) {
  const struct {
    std::int64_t count, lo, hi;
    bool repeats;
  } ranges[] = {{250, 1, 2451, true}, {250, 1, 2451, false}, {1000, 1, 99999999, true}, {60, -7, 1003, true}};
  constexpr int RUNS = 10000;
  std::mt19937_64 random(20261218);
  for (const auto &r : ranges) {
    std::uniform_int_distribution<std::int64_t> uniform(r.lo, r.hi);
    int below_1_percent = 0, below_1_permille = 0;
    std::vector<std::int64_t> values;
    std::vector<bool> seen;
    for (int run = 0; run < RUNS; ++run) {
      values.clear();
      if (!r.repeats) seen.assign(static_cast<std::size_t>(r.hi - r.lo + 1), false);
      while (static_cast<std::int64_t>(values.size()) < r.count) {
        const std::int64_t v = uniform(random);
        if (r.repeats) {
          values.push_back(v);
        } else if (!seen[static_cast<std::size_t>(v - r.lo)]) {
          seen[static_cast<std::size_t>(v - r.lo)] = true;
          values.push_back(v);
        }
      }
      const double p = *lcg_app::distribution(values, r.lo, r.hi, r.repeats).p_value;
      below_1_percent += p < 0.01;
      below_1_permille += p < 0.001;
    }
    const std::string name = std::to_string(r.count) + " of [" + std::to_string(r.lo) + ", " + std::to_string(r.hi) +
                             "]" + (r.repeats ? " with repeats" : " distinct");
    std::printf("%s: p < 0.01 in %d, p < 0.001 in %d of %d runs (nominal %d, %d)\n", name.c_str(), below_1_percent,
                below_1_permille, RUNS, RUNS / 100, RUNS / 1000);
    const auto within = [](int seen_count, double rate) {
      const double mean = RUNS * rate, sd = std::sqrt(RUNS * rate * (1 - rate));
      return std::abs(seen_count - mean) <= 4 * sd;
    };
    EXPECT_TRUE(within(below_1_percent, 0.01)) << name << ": " << below_1_percent;
    EXPECT_TRUE(within(below_1_permille, 0.001)) << name << ": " << below_1_permille;
  }
}

TEST(distribution_test, summary_in_chinese) {
  const auto values = draw(1000, 1, 100, true, 985965);
  const Distribution d = lcg_app::distribution(values, 1, 100, true);
  const std::string text = lcg_app::distribution_summary(d);
  EXPECT_EQ(text.rfind("χ² = ", 0), 0u) << text;
  EXPECT_NE(text.find("，自由度 49，p 值 = 0."), std::string::npos) << text;
  EXPECT_NE(text.find("p 值是均匀分布下"), std::string::npos) << text;

  const auto distinct = draw(50, 1, 100, false, 985965);
  EXPECT_NE(lcg_app::distribution_summary(lcg_app::distribution(distinct, 1, 100, false)).find("超几何分布"),
            std::string::npos);
  const struct {
    std::vector<std::int64_t> values;
    std::int64_t lo, hi;
    bool repeats;
    const char *why;
  } untestable[] = {
      {{5, 5, 5}, 5, 5, true, "区间只有一个整数"},
      {{3, 1, 2}, 1, 3, false, "每个整数都恰好抽到一次"},
      {{1, 2, 3}, 1, 100, true, "数太少"},
  };
  for (const auto &u : untestable) {
    const std::string s = lcg_app::distribution_summary(lcg_app::distribution(u.values, u.lo, u.hi, u.repeats));
    EXPECT_EQ(s.rfind("χ² 检验：不适用\n", 0), 0u) << s;
    EXPECT_NE(s.find(u.why), std::string::npos) << s;
  }
}

}  // namespace
