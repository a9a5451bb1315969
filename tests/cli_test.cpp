// End-to-end runs of the built lcg_random program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

ProcessResult run(std::vector<std::string> args, const std::string& stdout_path = "") {
  args.insert(args.begin(), LCG_RANDOM_EXE);
  return run_process(args, stdout_path);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(cli_test, prints_batches_exactly) {
  struct Row {
    std::vector<std::string> args;
    std::string out;
  };
  const Row rows[] = {
      {{"--seed", "12345", "--count", "3"}, "77508559\n79605332\n92230280\n"},
      {{"--seed", "12345", "--min", "1", "--max", "9", "--count", "5"},
       "       7\n       8\n       9\n       4\n       4\n"},
      {{"--seed", "12345", "--min", "-20", "--max", "-10", "--count", "3"}, "     -12\n     -12\n     -10\n"},
      {{"--seed", "12345", "--max", "10000000000", "--count", "2"}, "7750855958\n7960533243\n"},
      {{"--seed=12345", "--count=3"}, "77508559\n79605332\n92230280\n"},
      {{"--s", "12345", "--co", "1", "--mi", "1", "--ma", "9"}, "       7\n"},
      {{"--seed", "1", "--seed", "12345", "--count", "1"}, "77508559\n"},       // last one counts
      {{"--seed", "１２３４５", "--count", "1_0_0", "--count", "+1"}, "77508559\n"},
      {{"--seed", "-1", "--count", "1"}, "99912717\n"},
      {{"--seed=-1_000", "--count", "1"}, "12717006\n"},
      {{"--count", "0"}, ""},
      {{"--count", "-5"}, ""},
      {{"--seed", "12345", "--min", "-9223372036854775808", "--max", "9223372036854775807", "--count", "1"},
       "5074433583053645824\n"},
  };
  for (const auto& row : rows) {
    const auto r = run(row.args);
    std::string joined;
    for (const auto& a : row.args) joined += a + " ";
    EXPECT_EQ(r.status, 0) << joined << r.err;
    EXPECT_EQ(r.out, row.out) << joined;
    EXPECT_EQ(r.err, "") << joined;
  }
}

TEST(cli_test, entropy_seeded_runs_differ) {
  const auto a = run({});
  const auto b = run({});
  ASSERT_EQ(a.status, 0);
  const auto values = lines(a.out);
  ASSERT_EQ(values.size(), 10u);
  for (const auto& v : values) {
    ASSERT_EQ(v.size(), 8u) << v;
    const long n = std::stol(v);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 99999999);
  }
  EXPECT_NE(a.out, b.out);
}

TEST(cli_test, help_goes_to_stdout) {
  for (const char* opt : {"-h", "--help", "--he"}) {
    const auto r = run({"--count", "5", opt});
    EXPECT_EQ(r.status, 0) << opt;
    EXPECT_EQ(r.err, "") << opt;
    EXPECT_NE(r.out.find("LCG 随机数生成器（[1,99999999]）"), std::string::npos) << r.out;
    for (const char* text : {"生成数量，默认 10", "固定种子（可复现）；不给则系统熵真随机", "区间下界，默认 1",
                             "区间上界，默认 99999999", "--count", "--seed", "--min", "--max", "-h, --help"})
      EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

TEST(cli_test, usage_errors_exit_2_with_nothing_on_stdout) {
  struct Row {
    std::vector<std::string> args;
    std::string message;  // part of the error line
  };
  const Row rows[] = {
      {{"--count", "abc"}, "'--count' 的值不是整数: 'abc'"},
      {{"--count", "1.5"}, "'--count' 的值不是整数: '1.5'"},
      {{"--seed", "\x1b[31m"}, "'--seed' 的值不是整数: '\\x1b[31m'"},   // control text is escaped
      {{"--seed", std::string(4301, '7')}, "超过 4300 位数字（共 4301 位）"},
      {{"--m", "5"}, "有歧义，可能是: --min, --max"},
      {{"--m=5"}, "有歧义"},
      {{"--bogus"}, "未知选项: '--bogus'"},
      {{"-x"}, "未知选项: '-x'"},
      {{"--count"}, "'--count' 需要一个值"},
      {{"--help=1"}, "'--help' 不接受值"},
      {{"5"}, "多余的参数: '5'"},
      {{"--count", "3", "--", "--seed"}, "多余的参数: '--seed'"},
      {{"--count", "9223372036854775808"}, "超出 64 位有符号整数范围: 9223372036854775808"},
      {{"--max", "-99999999999999999999"}, "超出 64 位有符号整数范围: -99999999999999999999"},
      {{"--min", "10", "--max", "5"}, "--min (10) 不能大于 --max (5)"},
      {{"--count", "5", "--seed", "--min"}, "'--seed' 的值不是整数: '--min'"},
  };
  for (const auto& row : rows) {
    const auto r = run(row.args);
    const std::string first = row.args.front().substr(0, 40);
    EXPECT_EQ(r.status, 2) << first;
    EXPECT_EQ(r.out, "") << first;
    EXPECT_EQ(r.err.rfind("用法: lcg_random", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("lcg_random: 错误: " ), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << first << "\n" << r.err;
  }
}

TEST(cli_test, write_failure_is_reported) {
  const auto r = run({"--count", "100000"}, "/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("写入标准输出失败"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}

}  // namespace
