// How a run's values spread over their range: a histogram of near-equal
// bins and Pearson's χ² goodness-of-fit test against the uniform
// distribution that the generator is meant to follow. No widgets involved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lcg_app {

inline constexpr std::int64_t MAX_BINS = 50;
// The fewest values a full bin is expected to hold, so that the χ²
// approximation holds; fewer values make fewer bins.
inline constexpr std::int64_t MIN_EXPECTED = 5;

struct Bin {
  std::int64_t first = 0;  // the bin's integers, first ... last
  std::int64_t last = 0;
  std::int64_t count = 0;  // values that fall into it
  double expected = 0;     // values a uniform draw puts into it on average
};

struct Distribution {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  std::int64_t values = 0;  // how many values were binned
  bool repeats = true;      // drawn with repeats (else: distinct values)
  // Bin i holds the integers from lo + floor(i * I / bins) up to the next
  // bin's first (I the range's integers): narrowest or narrowest + 1 of them,
  // so no bin expects much less than the others.
  std::int64_t narrowest = 1;
  std::int64_t widest = 1;
  std::vector<Bin> bins;
  // Pearson's statistic; for distinct values (whose bin counts are
  // hypergeometric, less spread than a free draw's) multiplied by
  // (N - 1) / (N - n), N the range's integers and n the values, so that it
  // follows the same χ² law.
  double chi_square = 0;
  int degrees = 0;  // bins - 1
  // The chance that a uniform draw deviates at least as much; none where the
  // test says nothing (one bin, or every integer of the range drawn once).
  std::optional<double> p_value;
};

// Bins values drawn from [lo, hi] (each of them within it) and tests them.
// The bins: at most MAX_BINS, at most one per integer, and few enough that
// every bin expects at least MIN_EXPECTED values (one bin when even two
// cannot); their widths differ by at most one integer.
Distribution distribution(const std::vector<std::int64_t> &values, std::int64_t lo, std::int64_t hi, bool repeats);

// The test's result in Chinese, for the distribution dialog: the statistic,
// its degrees of freedom and p-value, and one sentence on how to read them.
std::string distribution_summary(const Distribution &d);

}  // namespace lcg_app
