// End-to-end runs of the built lcg_random program.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "entropy.h"
#include "process.h"
#include "cli_util.h"

namespace {

ProcessResult run(std::vector<std::string> args, const std::string& stdout_path = "") {
  args.insert(args.begin(), LCG_RANDOM_EXE);
  return run_process(args, stdout_path);
}

std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += a + " ";
  return s;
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
      {{"--seed", "١٢٣٤٥", "-n", "١"}, "77508559\n"},  // Arabic-Indic digits
      {{"--seed=12345", "-n", "2", "--numbered", "-u", "--max", "९"}, "1 7\n2 8\n"},  // Devanagari nine
      {{"--seed", "-1", "--count", "1"}, "99912717\n"},
      {{"--seed=-1_000", "--count", "1"}, "12717006\n"},
      {{"--count", "0"}, ""},
      {{"--count", "-5"}, ""},
      {{"--seed", "12345", "--min", "-9223372036854775808", "--max", "9223372036854775807", "--count", "1"},
       "5074433583053645824\n"},
  };
  for (const auto& row : rows) {
    const auto r = run(row.args);
    EXPECT_EQ(r.status, 0) << joined(row.args) << r.err;
    EXPECT_EQ(r.out, native_lines(row.out)) << joined(row.args);
    EXPECT_EQ(r.err, "") << joined(row.args);
  }
}

TEST(cli_test, entropy_seeded_runs_differ) {
  const auto a = run({});
  const auto b = run({});
  ASSERT_EQ(a.status, 0);
  const auto values = lines(a.out);
  ASSERT_EQ(values.size(), 10u);
  for (const auto& v : values) {
    ASSERT_EQ(v.size(), native_lines("\n").size() + 7) << v;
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
      {{"--count", "5", "--seed", "--min"}, "'--seed' 需要一个值"},
      {{"--count", "--seed", "5"}, "'--count' 需要一个值"},
      {{"--seed", "-1_000"}, "'--seed' 需要一个值"},  // underscores need --seed=-1_000
      {{"-count", "3"}, "未知选项: '-count'（是否想用 '--count'？）"},
      {{"-\xc3\xa9"}, "未知选项: '-\xc3\xa9'\n"},  // -é named whole
      {{"-\xe4\xb8\xad"}, "未知选项: '-\xe4\xb8\xad'\n"},
      {{"-ux"}, "未知选项: '-ux'"},
      {{"--sk", "-1"}, "'--skip' 的值不能为负: -1"},
      {{"--numbered", "--skip", "9223372036854775807", "-n", "1"}, "'--skip' 与 '--count' 之和不能超过 9223372036854775807"},
      {{"--numbered", "--skip=1" + std::string(30, '0'), "-n", "1"}, "之和不能超过"},
      {{"--width", "1001"}, "'--width' 的值必须在 0 到 1000 之间: 1001"},
      {{"-w", "-1"}, "'--width' 的值必须在 0 到 1000 之间: -1"},
      {{"-w"}, "'--width' 需要一个值"},
      {{"--numbered=1"}, "'--numbered' 不接受值"},
      {{"--unique", "--count", "11", "--min", "1", "--max", "10"}, "(11)超过区间 [1, 10] 在一个周期内能产生的不同值的个数(10)"},
      {{"-u", "-n", "95241492", "--min", "1", "--max", "100000007"}, "(95241491)"},
      {{"-u", "-n", "100000007", "--max", "9223372036854775807"}, "(100000006)"},
  };
  for (const auto& row : rows) {
    const auto r = run(row.args);
    const std::string first = row.args.front().substr(0, 40);
    EXPECT_EQ(r.status, 2) << first;
    EXPECT_EQ(r.out, "") << first;
    EXPECT_EQ(r.err.rfind("用法: lcg_random", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("lcg_random: 错误: " ), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with(native_lines("请用 'lcg_random --help' 查看全部选项。\n"))) << r.err;
    EXPECT_NE(r.err.find(native_lines(row.message)), std::string::npos) << first << "\n" << r.err;
  }
}

#if defined(__linux__)
TEST(cli_test, write_failure_is_reported) {
  const auto r = run({"--count", "100000"}, "/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("写入标准输出失败"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}
#endif

TEST(cli_test, digits_of_any_script_up_to_the_limit) {
  std::string arabic_indic, mixed;
  for (int i = 0; i < 4300; ++i) arabic_indic += "\u0667";                  // ٧ = 7
  for (int i = 0; i < 4300; ++i) mixed += i % 2 ? "\uff17" : "7";          // full-width and ASCII sevens
  const auto a = run({"--seed", arabic_indic, "--count", "2"});
  const auto b = run({"--seed", mixed, "--count", "2"});
  const auto c = run({"--seed", std::string(4300, '7'), "--count", "2"});
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, c.out);
  EXPECT_EQ(b.out, c.out);
  const auto over = run({"--seed", arabic_indic + "\u0667", "--count", "2"});
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.err.find("超过 4300 位数字（共 4301 位）"), std::string::npos) << over.err;
}

TEST(cli_test, closed_pipe_ends_the_program_quietly) {
  // One line, then the reader goes away, as with | head -1.
  const auto r = run_process_closing_early({LCG_RANDOM_EXE, "--count", "1000000000"}, 9);
  EXPECT_EQ(r.out.size(), 9u);
  EXPECT_EQ(r.err, "");  // no message
#if defined(_WIN32)
  EXPECT_EQ(r.status, 1);  // as on Linux where SIGPIPE is ignored
#else
  EXPECT_EQ(r.status, 128 + 13) << "killed by SIGPIPE";
#endif
}

// In process, with the entropy source made to fail.
void failing_reader(unsigned char*, std::size_t) {
  throw lcg_random::EntropyError("cannot read the system's entropy source (getrandom): Function not implemented");
}

TEST(cli_test, entropy_failure_is_an_error_with_nothing_printed) {
  lcg_random::set_entropy_reader(failing_reader);
  const auto r = run_cli_in_process({"--count=3"});
  lcg_random::set_entropy_reader(nullptr);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "lcg_random: 错误: cannot read the system's entropy source (getrandom): Function not implemented\n");

  // The same call with entropy back, and repeated in one process, works.
  const auto again = run_cli_in_process({"--count=3", "--seed=12345"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "77508559\n79605332\n92230280\n");
}

}  // namespace

namespace {

TEST(cli_test, output_options) {
  struct Row {
    std::vector<std::string> args;
    std::string out;
  };
  const Row rows[] = {
      {{"--seed", "12345", "-n", "3", "-w", "0"}, "77508559\n79605332\n92230280\n"},
      {{"--seed", "12345", "-n", "2", "--max", "9", "-w", "1"}, "7\n8\n"},
      {{"--seed", "12345", "-n", "2", "--max", "9", "--width=20"}, std::string(19, ' ') + "7\n" + std::string(19, ' ') + "8\n"},
      {{"--seed", "12345", "-n", "2", "--max", "10000000000", "-w", "8"}, "7750855958\n7960533243\n"},
      {{"--seed", "12345", "-n", "2", "--min", "-20", "--max", "-10", "-w0"}, "-12\n-12\n"},
      {{"--seed", "985965", "-n", "3", "--min", "1", "--max", "3", "-u", "--numbered"}, "1 2\n2 1\n3 3\n"},
      {{"--seed", "985965", "-n", "5", "--min", "1", "--max", "3"}, "       2\n       1\n       1\n       2\n       3\n"},
      {{"--seed", "985965", "-un3", "--min", "1", "--max", "3"}, "       2\n       1\n       3\n"},
      {{"--seed", "985965", "-n", "2", "--numbered", "-w", "20", "--min", "100000", "--max", "999999"},
       "1 621793\n2 214146\n"},  // no padding in numbered lines
      {{"--seed", "12345", "--skip", "2", "-n", "1"}, "92230280\n"},
      {{"--seed", "12345", "--skip", "0", "-n", "1"}, "77508559\n"},
      {{"--seed", "12345", "--skip", "100000006", "-n", "1"}, "77508559\n"},  // one whole period
      {{"--seed", "12345", "-n", "0", "-u"}, ""},
  };
  for (const auto& row : rows) {
    const auto r = run_cli_in_process(row.args);
    EXPECT_EQ(r.status, 0) << joined(row.args) << r.err;
    EXPECT_EQ(r.out, row.out) << joined(row.args);
  }
}

TEST(cli_test, every_path_prints_the_same_batch) {
  // Whole runs, drawing and writing, on each path the processor has; the
  // batches are long enough to fill the writer's buffer more than once.
  const std::vector<std::vector<std::string>> shapes = {
      {},
      {"-w", "0"},
      {"--numbered"},
      {"--max", "999999999"},
      {"--min", "-50000000", "--max", "49999999"},
      {"-w", "12", "--min", "-9999999999", "--max", "9999999999"},
      {"--numbered", "--min", "-5", "--max", "100000000"},
      {"-u", "--numbered", "-n", "30000", "--min", "1", "--max", "30000"},
  };
  for (const auto& shape : shapes) {
    std::vector<std::string> args = {"--seed", "4242", "-n", "70001"};
    args.insert(args.end(), shape.begin(), shape.end());
    std::string portable;
    for (const auto isa : runnable_isas()) {
      const UsingIsa using_isa(isa);
      const auto r = run_cli_in_process(args);
      ASSERT_EQ(r.status, 0) << joined(args) << r.err;
      if (isa == lcg_random::Isa::portable) {
        portable = r.out;
      } else {
        EXPECT_TRUE(r.out == portable) << isa_name(isa) << " " << joined(args);
      }
    }
  }
}

TEST(cli_test, skip_gives_the_tail_of_a_longer_batch) {
  const auto whole = run_cli_in_process({"--seed", "777", "-n", "5000", "--min", "-5", "--max", "1000000"});
  for (const std::string k : {"1", "15", "16", "17", "4095", "4096", "4097", "4999"}) {
    const std::size_t skipped = std::stoul(k);
    const auto tail = run_cli_in_process({"--seed", "777", "--skip", k, "-n", std::to_string(5000 - skipped),
                                          "--min", "-5", "--max", "1000000"});
    EXPECT_EQ(tail.out, whole.out.substr(skipped * 9)) << k;  // 9 bytes a line here
  }
  // Skips past a period and of 2^62 land where the residue lands.
  const auto far = run_cli_in_process({"--seed", "777", "--skip", "4611686018427387904", "-n", "3"});
  const auto near = run_cli_in_process({"--seed", "777", "--skip", "26243402", "-n", "3"});  // 2^62 mod (M-1)
  EXPECT_EQ(far.out, near.out);
  const auto past = run_cli_in_process({"--seed", "777", "--skip", "100000010", "-n", "3"});
  const auto four = run_cli_in_process({"--seed", "777", "--skip", "4", "-n", "3"});
  EXPECT_EQ(past.out, four.out);
}

TEST(cli_test, numbered_parts_join_to_the_whole_stream) {
  // Cuts at lane-group edges and between them, across the 10^8 index edge
  // where the index's form changes, and in no-repeat mode (one draw per line
  // while no value repeats, which a wide range ensures here).
  for (const bool unique : {false, true}) {
    const std::vector<std::string> shape = {"--seed", "31", "--numbered", "--min", "-7", "--max", "999999999999"};
    std::vector<std::string> base = shape;
    if (unique) base.push_back("-u");
    const auto with = [&](std::vector<std::string> extra) {
      std::vector<std::string> args = base;
      args.insert(args.end(), extra.begin(), extra.end());
      return run_cli_in_process(args);
    };
    const auto whole = with({"--skip", "99999990", "-n", "5000"});
    ASSERT_EQ(whole.status, 0);
    EXPECT_TRUE(whole.out.starts_with("99999991 ")) << whole.out.substr(0, 30);
    std::string joined;
    for (const auto& [skip, count] : std::vector<std::pair<int, int>>{{0, 9}, {9, 8}, {17, 1}, {18, 4095}, {4113, 887}})
      joined += with({"--skip", std::to_string(99999990 + skip), "-n", std::to_string(count)}).out;
    EXPECT_EQ(joined, whole.out) << unique;
  }
  // The line that a run of 100000001 numbers ends with.
  EXPECT_EQ(run_cli_in_process({"--seed", "5", "--count", "3", "--numbered", "--skip", "99999998"}).out.substr(0, 18),
            "99999999 51892042\n");
  // The last index that fits.
  EXPECT_EQ(run_cli_in_process({"--seed", "5", "-n", "1", "--numbered", "--skip", "9223372036854775806"})
                .out.substr(0, 20),
            "9223372036854775807 ");
}

TEST(cli_test, print_seed_repeats_an_entropy_run) {
  const auto a = run_cli_in_process({"--print-seed", "-n", "20", "-u", "--max", "50"});
  ASSERT_EQ(a.status, 0);
  ASSERT_TRUE(a.err.ends_with("\n")) << a.err;
  const std::string seed = a.err.substr(0, a.err.size() - 1);
  const long state = std::stol(seed);
  EXPECT_GE(state, 1);
  EXPECT_LE(state, 100000006);
  const auto b = run_cli_in_process({"--seed", seed, "-n", "20", "-u", "--max", "50"});
  EXPECT_EQ(b.out, a.out);
  // A fixed seed is named in canonical form.
  EXPECT_EQ(run_cli_in_process({"--print-seed", "--seed=-0_5", "-n", "1"}).err, "-5\n");
}

TEST(cli_test, help_version_and_their_write_errors) {
  const auto help = run_cli_in_process({"--help"});
  for (const char* text : {"-n, --count=COUNT", "-u, --unique", "--numbered", "-w, --width=WIDTH", "--skip=N",
                           "--print-seed", "--version", "整数写法:", "退出状态:",
#if defined(_WIN32)
                           "README.txt", "lcg_random --help"})
#else
                           "man lcg_random"})
#endif
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  EXPECT_EQ(run_cli_in_process({"--version"}).out.rfind("lcg_random ", 0), 0u);
  // The second line names the path in use.
  for (const auto isa : runnable_isas()) {
    const UsingIsa using_isa(isa);
    const std::string out = run_cli_in_process({"--version"}).out;
    EXPECT_EQ(out.substr(out.find('\n') + 1), std::string("路径: ") + isa_name(isa) + "\n") << out;
  }
#if defined(__linux__)
  for (const char* opt : {"--help", "--version"}) {
    const auto r = run({opt}, "/dev/full");
    EXPECT_EQ(r.status, 1) << opt;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  }
#endif
}

TEST(cli_test, unique_over_a_wide_range_needs_memory_by_the_count) {
  const auto r = run_cli_in_process({"--seed", "5", "-u", "--min", "1", "--max", "9223372036854775807", "-n",
                                     "200000", "-w", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r.out).size(), 200000u);
}

}  // namespace
