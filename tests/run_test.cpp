#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "entropy.h"
#include "cli_util.h"

using lcg_app::GenerateParams;
using lcg_app::run_generation;

namespace {

GenerateParams params(std::int64_t count, std::int64_t lo, std::int64_t hi, bool allow_dup,
                      std::optional<std::int64_t> seed = 985965) {
  GenerateParams p;
  p.count = count, p.lo = lo, p.hi = hi, p.allow_dup = allow_dup;
  if (seed) p.seed = lcg_random::IntText(*seed);
  return p;
}

std::string last_text(const lcg_app::RunResult& r) { return lcg_app::numbered_text(r.last_results); }
std::string display_text(const lcg_app::RunResult& r) { return lcg_app::ResultLines(&r.last_results).text(); }

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(run_test, default_run) {
  const auto r = run_generation(params(100, 100000, 999999, false));
  ASSERT_EQ(r.last_results.size(), 100u);
  EXPECT_TRUE(starts_with(last_text(r), "1 621793\n2 214146\n3 189546\n4 425802\n5 715434\n")) << last_text(r);
  EXPECT_TRUE(ends_with(last_text(r), "\n100 996593")) << last_text(r);
  EXPECT_EQ(display_text(r), last_text(r));
  EXPECT_EQ(r.last_seed, "985965");
  EXPECT_TRUE(starts_with(r.status_text, "生成 100 个 [ 100000, 999999 ] · 去重 · 种子: 985965 · 耗时 ")) << r.status_text;
  EXPECT_TRUE(ends_with(r.status_text, " ms · min=102068 max=996593 去重 100")) << r.status_text;

  // No repeat occurs among these 100, so allowing repeats gives the same values.
  const auto d = run_generation(params(100, 100000, 999999, true));
  EXPECT_EQ(d.last_results, r.last_results);
  EXPECT_NE(d.status_text.find(" · 允许重复 · "), std::string::npos) << d.status_text;

  // Same seed, same values; the status differs at most in the time.
  EXPECT_EQ(last_text(run_generation(params(100, 100000, 999999, false))), last_text(r));
}

TEST(run_test, small_ranges_in_both_modes) {
  const auto dup = run_generation(params(10, 1, 3, true));
  EXPECT_EQ(dup.last_results, (std::vector<std::int64_t>{2, 1, 1, 2, 3, 2, 2, 3, 1, 3}));
  EXPECT_TRUE(ends_with(dup.status_text, "min=1 max=3 去重 3")) << dup.status_text;

  const auto unique = run_generation(params(3, 1, 3, false));
  EXPECT_EQ(unique.last_results, (std::vector<std::int64_t>{2, 1, 3}));
  EXPECT_EQ(last_text(unique), "1 2\n2 1\n3 3");

  const auto single = run_generation(params(1, 7, 7, false));
  EXPECT_EQ(last_text(single), "1 7");
  EXPECT_TRUE(ends_with(single.status_text, "min=7 max=7 去重 1"));
}

TEST(run_test, display_cap_and_note) {
  const auto exact = run_generation(params(100000, 1, 200000, false, 7));
  EXPECT_EQ(display_text(exact), last_text(exact));

  const auto over = run_generation(params(100001, 1, 200000, false, 7));
  ASSERT_EQ(over.last_results.size(), 100001u);
  EXPECT_EQ(over.last_results[99999], 73655);
  EXPECT_EQ(over.last_results[100000], 10586);
  EXPECT_EQ(std::accumulate(over.last_results.begin(), over.last_results.end(), std::int64_t{0}), 9987226227);
  EXPECT_TRUE(ends_with(last_text(over), "\n100000 73655\n100001 10586"));
  const std::string note = "\n\n… (共 100001 个，仅显示前 100000 个)";
  EXPECT_TRUE(ends_with(display_text(over), "\n100000 73655" + note)) << display_text(over).substr(display_text(over).size() - 80);
  EXPECT_EQ(display_text(over).find("\n100001 "), std::string::npos);
}

// Equal texts, else where they first differ (gtest's own diff of two long
// texts takes minutes).
::testing::AssertionResult same_text(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  const std::size_t common = std::min(got.size(), want.size());
  const auto at = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(common), want.begin()).first - got.begin());
  const std::size_t from = at < 20 ? 0 : at - 20;
  return ::testing::AssertionFailure() << "texts of " << got.size() << " and " << want.size()
                                       << " bytes differ at byte " << at << ": \"" << got.substr(from, 40)
                                       << "\" against \"" << want.substr(from, 40) << "\"";
}

TEST(run_test, spreadsheet_texts_carry_every_value) {
  // Each text against lines built here: values alone in draw order, the same
  // in ascending order (by counting each value), and "i<TAB>v" rows; a run
  // past the display cap, one with negative values, and one value.
  for (const auto& p : {params(100001, 1, 200000, true, 7), params(300, -50, 50, true), params(1, 7, 7, false),
                        params(5000, 1, 99999999, true)}) {
    const auto r = run_generation(p);
    std::string values, table;
    std::map<std::int64_t, int> counts;
    for (std::size_t i = 0; i < r.last_results.size(); ++i) {
      const std::string sep = i == 0 ? "" : "\n";
      values += sep + std::to_string(r.last_results[i]);
      table += sep + std::to_string(i + 1) + "\t" + std::to_string(r.last_results[i]);
      ++counts[r.last_results[i]];
    }
    std::string sorted;
    for (const auto& [v, n] : counts)
      for (int k = 0; k < n; ++k) sorted += (sorted.empty() ? "" : "\n") + std::to_string(v);
    EXPECT_TRUE(same_text(lcg_app::values_text(r.last_results), values));
    EXPECT_TRUE(same_text(lcg_app::sorted_values_text(r.last_results), sorted));
    EXPECT_TRUE(same_text(lcg_app::table_text(r.last_results), table));
  }
  EXPECT_EQ(lcg_app::values_text({}), "");
  EXPECT_EQ(lcg_app::table_text({}), "");
  // Values further apart than 2^32, as only a caller other than the window has.
  const std::int64_t far = std::int64_t{1} << 40;
  EXPECT_EQ(lcg_app::sorted_values_text({5, far, -far, 3, 5}), "-1099511627776\n3\n5\n5\n1099511627776");
}

TEST(run_test, seeds_as_shown) {
  const auto zero = run_generation(params(3, 1, 10, true, 0));
  EXPECT_NE(zero.status_text.find(" · 种子: 0 · "), std::string::npos);
  EXPECT_EQ(zero.last_results, (std::vector<std::int64_t>{1, 2, 7}));  // state 1 as for seed M
  const auto neg = run_generation(params(3, 1, 1000, true, -5));
  EXPECT_NE(neg.status_text.find(" · 种子: -5 · "), std::string::npos);
  EXPECT_EQ(neg.last_results, (std::vector<std::int64_t>{996, 84, 983}));

  const auto a = run_generation(params(5, 1, 99999999, true, std::nullopt));
  const auto b = run_generation(params(5, 1, 99999999, true, std::nullopt));
  EXPECT_EQ(a.last_seed, "系统熵真随机");
  EXPECT_NE(a.status_text.find(" · 种子: 系统熵真随机 · "), std::string::npos);
  EXPECT_NE(a.last_results, b.last_results);
}

void failing_reader(unsigned char*, std::size_t) { throw lcg_random::EntropyError("no entropy"); }

TEST(run_test, entropy_failure_propagates) {
  lcg_random::set_entropy_reader(failing_reader);
  EXPECT_THROW(run_generation(params(5, 1, 10, true, std::nullopt)), lcg_random::EntropyError);
  EXPECT_NO_THROW(run_generation(params(5, 1, 10, true, 1)));  // a fixed seed needs no entropy
  lcg_random::set_entropy_reader(nullptr);
}

TEST(run_test, a_run_reuses_the_last_runs_memory) {
  // Each run into the storage of a larger one: its memory, none of its values.
  for (const bool dup : {false, true}) {
    std::vector<std::int64_t> storage = run_generation(params(1000, 1, 5000, dup, 3)).last_results;
    const std::int64_t* memory = storage.data();
    const auto r = run_generation(params(5, 1, 10, dup), &storage);
    EXPECT_EQ(r.last_results, run_generation(params(5, 1, 10, dup)).last_results);
    EXPECT_EQ(r.last_results.data(), memory);
  }
  // An entropy failure comes before the storage is taken.
  std::vector<std::int64_t> storage = {1, 2, 3};
  lcg_random::set_entropy_reader(failing_reader);
  EXPECT_THROW(run_generation(params(5, 1, 10, false, std::nullopt), &storage), lcg_random::EntropyError);
  lcg_random::set_entropy_reader(nullptr);
  EXPECT_EQ(storage, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(run_test, whole_range_without_repeats) {
  // Every value of a range is produced within one period: the loop ends.
  const auto r = run_generation(params(1000, 1, 1000, false, 12345));
  std::vector<std::int64_t> sorted = r.last_results;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::int64_t> all(1000);
  std::iota(all.begin(), all.end(), 1);
  EXPECT_EQ(sorted, all);
}

TEST(run_test, milliseconds_with_two_decimals) {
  struct Row {
    double seconds;
    const char* text;
  };
  const Row rows[] = {
      {0.0, "0.00"},
      {0.000125, "0.12"},  // exactly 0.125 ms as a double: a tie, rounded to even
      {0.000375, "0.38"},  // likewise, to even upwards
      {0.002675, "2.67"},  // 2.67499999... as a double: no tie, rounds down
      {0.5, "500.00"},
      {1.23456, "1234.56"},
      {0.0000049, "0.00"},
      {12.3456789, "12345.68"},
  };
  for (const auto& row : rows) EXPECT_EQ(lcg_app::format_ms(row.seconds), row.text) << row.seconds;
}

}  // namespace

namespace {

// The command line with the window's seed, range, count and mode writes the
// bytes of the file that the window's Save writes.
TEST(run_test, command_line_reproduces_window_runs) {
  std::uint64_t x = 2463534242;  // xorshift: parameter sets spread over the window's limits
  const auto next = [&x](std::uint64_t bound) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return static_cast<std::int64_t>(x % bound);
  };
  for (int i = 0; i < 300; ++i) {
    const bool wide = i % 3 == 0;
    const std::int64_t lo = 1 + next(wide ? 1000 : 99999999);
    const std::int64_t hi = std::min<std::int64_t>(lcg_app::GLOBAL_HI, lo + next(wide ? 99999999 : 5000));
    const bool allow_dup = i % 4 == 0;
    const std::int64_t count = 1 + next(std::min<std::int64_t>(allow_dup ? 3000 : hi - lo + 1, 3000));
    const std::int64_t seed = next(1000000000) - 500000000;
    const auto window = run_generation(params(count, lo, hi, allow_dup, seed));
    std::vector<std::string> args = {"--seed=" + std::to_string(seed), "--min", std::to_string(lo), "--max",
                                     std::to_string(hi), "--count", std::to_string(count), "--numbered"};
    if (!allow_dup) args.push_back("--unique");
    const auto cli = run_cli_in_process(args);
    ASSERT_EQ(cli.status, 0) << cli.err;
    ASSERT_EQ(cli.out, last_text(window) + "\n") << "seed " << seed << " " << lo << ".." << hi << " count " << count;
  }
}

}  // namespace
