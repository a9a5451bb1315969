#include "cli.h"

#include <getopt.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "entropy.h"
#include "int_text.h"
#include "lcg.h"
#include "quote.h"

namespace lcg_random {

namespace {

constexpr const char* PROGRAM = "lcg_random";
constexpr const char* USAGE = "用法: lcg_random [-h] [--count COUNT] [--seed SEED] [--min MIN] [--max MAX]\n";
constexpr const char* HELP =
    "\n"
    "LCG 随机数生成器（[1,99999999]）\n"
    "\n"
    "选项:\n"
    "  -h, --help     显示此帮助并退出\n"
    "  --count COUNT  生成数量，默认 10\n"
    "  --seed SEED    固定种子（可复现）；不给则系统熵真随机\n"
    "  --min MIN      区间下界，默认 1\n"
    "  --max MAX      区间上界，默认 99999999\n";

enum OptionId { OPT_COUNT = 1, OPT_SEED, OPT_MIN, OPT_MAX, OPT_HELP = 'h' };

// The parser's conventions are those of GNU getopt_long (glibc; MinGW-w64 on
// Windows): --opt value and --opt=value, unique prefixes, the next argument
// taken as the value even when it starts with '-', the last repeat wins.
const option LONG_OPTIONS[] = {
    {"count", required_argument, nullptr, OPT_COUNT},
    {"seed", required_argument, nullptr, OPT_SEED},
    {"min", required_argument, nullptr, OPT_MIN},
    {"max", required_argument, nullptr, OPT_MAX},
    {"help", no_argument, nullptr, OPT_HELP},
    {nullptr, 0, nullptr, 0},
};

const char* option_name(int id) {
  for (const option* o = LONG_OPTIONS; o->name != nullptr; ++o)
    if (o->val == id) return o->name;
  return "?";
}

struct Options {
  std::int64_t count = 10;
  std::int64_t lo = 1;
  std::int64_t hi = RANGE_HI;
  std::optional<IntText> seed;
};

struct HelpRequested {};

class UsageError {
 public:
  explicit UsageError(std::string message) : message(std::move(message)) {}
  std::string message;
};

IntText parse_value(int id, const char* text) {
  const ParseResult r = parse_int_text(text);
  const std::string opt = std::string("--") + option_name(id);
  if (r.error == ParseError::too_many_digits)
    throw UsageError("选项 '" + opt + "' 的值超过 " + std::to_string(IntText::MAX_DIGITS) + " 位数字（共 " +
                     std::to_string(r.digit_count) + " 位）");
  if (!r.ok()) throw UsageError("选项 '" + opt + "' 的值不是整数: " + quote_text(text));
  return *r.value;
}

std::int64_t parse_int64_value(int id, const char* text) {
  const IntText v = parse_value(id, text);
  const std::optional<std::int64_t> n = v.to_int64();
  if (!n)
    throw UsageError(std::string("选项 '--") + option_name(id) + "' 的值超出 64 位有符号整数范围: " +
                     v.canonical());
  return *n;
}

// Names the long option that getopt_long refused without saying why (optopt 0):
// either no option starts with the given name, or several do.
std::string describe_bad_long_option(const char* arg) {
  std::string name = arg + 2;
  name = name.substr(0, name.find('='));
  std::vector<std::string> matches;
  for (const option* o = LONG_OPTIONS; o->name != nullptr; ++o)
    if (std::strncmp(o->name, name.c_str(), name.size()) == 0) matches.push_back(std::string("--") + o->name);
  if (matches.size() > 1) {
    std::string list;
    for (const auto& m : matches) list += (list.empty() ? "" : ", ") + m;
    return "选项 " + quote_text("--" + name) + " 有歧义，可能是: " + list;
  }
  return "未知选项: " + quote_text(arg);
}

Options parse_options(int argc, char** argv) {
  Options opts;
  opterr = 0;  // errors are worded here and go to the caller's stream
  optind = 0;  // 0 makes glibc reinitialise, so repeated calls start afresh
  for (;;) {
    const int c = getopt_long(argc, argv, ":h", LONG_OPTIONS, nullptr);
    if (c == -1) break;
    switch (c) {
      case OPT_COUNT: opts.count = parse_int64_value(c, optarg); break;
      case OPT_MIN: opts.lo = parse_int64_value(c, optarg); break;
      case OPT_MAX: opts.hi = parse_int64_value(c, optarg); break;
      case OPT_SEED: opts.seed = parse_value(c, optarg); break;
      case OPT_HELP: throw HelpRequested{};
      case ':':
        throw UsageError(std::string("选项 '--") + option_name(optopt) + "' 需要一个值");
      default: {  // '?'
        const char* arg = argv[optind - 1];
        if (optopt == OPT_HELP) throw UsageError("选项 '--help' 不接受值");
        if (optopt != 0 || std::strncmp(arg, "--", 2) != 0)
          throw UsageError("未知选项: " + quote_text(std::string("-") + static_cast<char>(optopt)));
        throw UsageError(describe_bad_long_option(arg));
      }
    }
  }
  if (optind < argc) throw UsageError("多余的参数: " + quote_text(argv[optind]));
  if (opts.lo > opts.hi)
    throw UsageError("--min (" + std::to_string(opts.lo) + ") 不能大于 --max (" + std::to_string(opts.hi) + ")");
  return opts;
}

// Buffers formatted lines and hands them to the stream in large blocks.
// The stream is opened in text mode, so "\n" becomes the platform's line
// break (CR LF on Windows).
class LineWriter {
 public:
  explicit LineWriter(std::FILE* out) : _out(out) {}

  // Appends v right-aligned in 8 characters (longer values whole) and a line break.
  bool put(std::int64_t v) {
    char num[24];
    const auto res = std::to_chars(num, num + sizeof num, v);
    const std::size_t len = static_cast<std::size_t>(res.ptr - num);
    if (BUFFER_SIZE - _used < 32 && !flush()) return false;
    char* p = _buf + _used;
    for (std::size_t i = len; i < 8; ++i) *p++ = ' ';
    std::memcpy(p, num, len);
    p += len;
    *p++ = '\n';
    _used = static_cast<std::size_t>(p - _buf);
    return true;
  }

  bool flush() {
    if (_used > 0 && std::fwrite(_buf, 1, _used, _out) != _used) return false;
    _used = 0;
    return std::fflush(_out) == 0;
  }

 private:
  static constexpr std::size_t BUFFER_SIZE = 1 << 16;
  std::FILE* _out;
  std::size_t _used = 0;
  char _buf[BUFFER_SIZE];
};

int print_batch(const Options& opts, std::FILE* out, std::FILE* err) {
  std::optional<LCG> gen;
  try {
    gen = opts.seed ? LCG(*opts.seed) : LCG();
  } catch (const EntropyError& e) {
    std::fprintf(err, "%s: 错误: %s\n", PROGRAM, e.what());
    return 1;
  }
  // Drawn and printed one value at a time: memory stays the same for any count.
  LineWriter writer(out);
  bool ok = true;
  for (std::int64_t i = 0; ok && i < opts.count; ++i) ok = writer.put(gen->next_int(opts.lo, opts.hi));
  if (ok) ok = writer.flush();
  if (ok) return 0;
  const int e = errno;
  // A reader that went away (| head) wanted no more: end quietly, though not as a success.
  if (e != EPIPE) std::fprintf(err, "%s: 写入标准输出失败: %s [errno %d]\n", PROGRAM, std::strerror(e), e);
  return 1;
}

}  // namespace

int run_cli(int argc, char** argv, std::FILE* out, std::FILE* err) {
  Options opts;
  try {
    opts = parse_options(argc, argv);
  } catch (const HelpRequested&) {
    std::fputs(USAGE, out);
    std::fputs(HELP, out);
    return std::fflush(out) == 0 ? 0 : 1;
  } catch (const UsageError& e) {
    std::fputs(USAGE, err);
    std::fprintf(err, "%s: 错误: %s\n", PROGRAM, e.message.c_str());
    return 2;
  }
  return print_batch(opts, out, err);
}

}  // namespace lcg_random
