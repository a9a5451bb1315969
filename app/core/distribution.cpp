#include "distribution.h"

#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <charconv>

namespace lcg_app {

Distribution distribution(const std::vector<std::int64_t> &values, std::int64_t lo, std::int64_t hi, bool repeats) {
  Distribution d;
  d.lo = lo;
  d.hi = hi;
  d.repeats = repeats;
  const auto n = static_cast<std::int64_t>(values.size());
  d.values = n;
  const std::int64_t integers = hi - lo + 1;
  // As many bins as the limits allow, then fewer until the narrowest one
  // expects MIN_EXPECTED values: n * floor(I / b) / I >= MIN_EXPECTED.
  std::int64_t bins = std::min({MAX_BINS, integers, std::max<std::int64_t>(1, n / MIN_EXPECTED)});
  while (bins > 1 && n * (integers / bins) < MIN_EXPECTED * integers) --bins;
  d.narrowest = integers / bins;
  d.widest = d.narrowest + (integers % bins != 0 ? 1 : 0);
  // Bin i's integers: from lo + floor(i * I / b) up to the next bin's first.
  const auto edge = [&](std::int64_t i) { return lo + i * integers / bins; };
  d.bins.resize(static_cast<std::size_t>(bins));
  for (std::int64_t i = 0; i < bins; ++i) {
    Bin &b = d.bins[static_cast<std::size_t>(i)];
    b.first = edge(i);
    b.last = edge(i + 1) - 1;
    b.expected = static_cast<double>(n) * static_cast<double>(b.last - b.first + 1) / static_cast<double>(integers);
  }
  // x = v - lo lies in bin i when floor(i * I / b) <= x, that is when
  // i <= floor(((x + 1) * b - 1) / I); the largest such i.
  for (const std::int64_t v : values) ++d.bins[static_cast<std::size_t>(((v - lo + 1) * bins - 1) / integers)].count;

  double chi = 0;
  for (const Bin &b : d.bins) {
    const double diff = static_cast<double>(b.count) - b.expected;
    if (b.expected > 0) chi += diff * diff / b.expected;
  }
  d.degrees = static_cast<int>(bins - 1);
  const bool whole_range = !repeats && n == integers;
  if (!repeats && !whole_range && integers > 1)
    chi *= static_cast<double>(integers - 1) / static_cast<double>(integers - n);
  d.chi_square = chi;
  if (d.degrees > 0 && !whole_range) {
    const boost::math::chi_squared law(d.degrees);
    d.p_value = boost::math::cdf(boost::math::complement(law, chi));
  }
  return d;
}

namespace {

std::string fixed(double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string distribution_summary(const Distribution &d) {
  const std::int64_t integers = d.hi - d.lo + 1;
  if (!d.p_value) {
    std::string why;
    if (integers == 1) {
      why = "区间只有一个整数，所有数都落在同一组，无从检验。";
    } else if (!d.repeats && d.values == integers) {
      why = "区间内的每个整数都恰好抽到一次，各组个数正等于期望值，无需检验。";
    } else {
      why = "数太少，只够分成一组（至少需要 " + std::to_string(2 * MIN_EXPECTED) + " 个数），无法进行 χ² 检验。";
    }
    return "χ² 检验：不适用\n" + why;
  }
  const double p = *d.p_value;
  std::string text = "χ² = " + fixed(d.chi_square, 2) + (d.repeats ? "" : "（按无重复抽取校正）") + "，自由度 " +
                     std::to_string(d.degrees) + "，p 值 " + (p < 0.0001 ? "< 0.0001" : "= " + fixed(p, 4)) + "\n";
  text +=
      "p 值是均匀分布下出现至少这样大偏差的概率：大于 0.05 "
      "时，各组个数与均匀分布相符；"
      "很小（如小于 0.01）时，说明这些数在区间内分布不均。";
  if (!d.repeats)
    text +=
        "无重复抽取时各组个数服从超几何分布，比有放回抽取更集中，"
        "所以统计量已乘以 (N−1)/(N−n)（N 为区间内整数个数，n 为抽取个数）。";
  return text;
}

}  // namespace lcg_app
