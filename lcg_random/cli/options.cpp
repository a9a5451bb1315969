#include "options.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "quote.h"
#include "unicode.h"

namespace lcg_random {

namespace {

enum class Id { count, seed, min, max, unique, numbered, width, skip, print_seed, version, help };

struct OptionDef {
  Id id;
  const char* name;        // long name, without "--"
  char short_name;         // 0 for none
  const char* value_name;  // nullptr for a flag
  const char* help;
};

// In the order the help lists them.
constexpr OptionDef OPTION_DEFS[] = {
    {Id::help, "help", 'h', nullptr, "显示此帮助并退出"},
    {Id::count, "count", 'n', "COUNT", "生成数量，默认 10"},
    {Id::seed, "seed", 0, "SEED", "固定种子（可复现）；不给则系统熵真随机"},
    {Id::min, "min", 0, "MIN", "区间下界，默认 1"},
    {Id::max, "max", 0, "MAX", "区间上界，默认 99999999"},
    {Id::unique, "unique", 'u', nullptr, "不重复：抽到 COUNT 个不同的数为止，按首次抽到的顺序（同窗口的去重）"},
    {Id::numbered, "numbered", 0, nullptr, "输出带序号的行“序号 数值”（同窗口保存的文件），不补空格"},
    {Id::width, "width", 'w', "WIDTH", "数值右对齐的宽度，默认 8；0 表示不补空格"},
    {Id::skip, "skip", 0, "N", "先丢弃前 N 次抽取（按周期跳跃，瞬间完成），便于分段生成"},
    {Id::print_seed, "print-seed", 0, nullptr, "先向标准错误写一行实际使用的种子（系统熵时为起始状态）"},
    {Id::version, "version", 0, nullptr, "显示版本并退出"},
};

std::string long_name(const OptionDef& s) { return std::string("--") + s.name; }

// A hyphen followed by one or more decimal digits (of any script) and nothing else.
bool is_negative_number(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  for (std::size_t pos = 1; pos < arg.size();)
    if (decimal_digit_value(decode_utf8(arg, pos)) < 0) return false;
  return true;
}

bool is_value(std::string_view arg) { return arg.empty() || arg[0] != '-' || is_negative_number(arg); }

IntText int_value(const OptionDef& s, std::string_view text) {
  const ParseResult r = parse_int_text(text);
  if (r.error == ParseError::too_many_digits)
    throw UsageError{"选项 '" + long_name(s) + "' 的值超过 " + std::to_string(IntText::MAX_DIGITS) + " 位数字（共 " +
                     std::to_string(r.digit_count) + " 位）"};
  if (!r.ok()) throw UsageError{"选项 '" + long_name(s) + "' 的值不是整数: " + quote_text(text)};
  return *r.value;
}

std::int64_t int64_value(const OptionDef& s, std::string_view text) {
  const IntText v = int_value(s, text);
  const std::optional<std::int64_t> n = v.to_int64();
  if (!n) throw UsageError{"选项 '" + long_name(s) + "' 的值超出 64 位有符号整数范围: " + v.canonical()};
  return *n;
}

void apply(Options& o, const OptionDef& s, std::string_view value) {
  switch (s.id) {
    case Id::count: o.count = int64_value(s, value); break;
    case Id::seed: o.seed = int_value(s, value); break;
    case Id::min: o.lo = int64_value(s, value); break;
    case Id::max: o.hi = int64_value(s, value); break;
    case Id::width: {
      const IntText v = int_value(s, value);
      if (v.compare(0) < 0 || v.compare(MAX_WIDTH) > 0)
        throw UsageError{"选项 '--width' 的值必须在 0 到 " + std::to_string(MAX_WIDTH) + " 之间: " + v.canonical()};
      o.width = static_cast<unsigned>(*v.to_int64());
      break;
    }
    case Id::skip: {
      const IntText v = int_value(s, value);
      if (v.negative()) throw UsageError{"选项 '--skip' 的值不能为负: " + v.canonical()};
      // The state comes back after M - 1 steps, so only the residue matters.
      o.skip = v.floor_residue(M - 1);
      o.skip_lines = v.to_int64();
      break;
    }
    case Id::unique: o.unique = true; break;
    case Id::numbered: o.numbered = true; break;
    case Id::print_seed: o.print_seed = true; break;
    case Id::version: o.version = true; break;
    case Id::help: o.help = true; break;  // the parse stops here

  }
}

const OptionDef* find_short(char c) {
  for (const OptionDef& s : OPTION_DEFS)
    if (s.short_name != 0 && s.short_name == c) return &s;
  return nullptr;
}

// The option a long name stands for: exact, the kept abbreviation "s", or a
// unique prefix.
const OptionDef& find_long(std::string_view name) {
  for (const OptionDef& s : OPTION_DEFS)
    if (name == s.name || (name == "s" && s.id == Id::seed)) return s;  // --s named --seed before --skip existed
  std::vector<const OptionDef*> matches;
  for (const OptionDef& s : OPTION_DEFS)
    if (!name.empty() && std::string_view(s.name).starts_with(name)) matches.push_back(&s);
  if (matches.size() == 1) return *matches.front();
  if (matches.empty()) throw UsageError{"未知选项: " + quote_text("--" + std::string(name))};
  std::string list;
  for (const OptionDef* m : matches) list += (list.empty() ? "" : ", ") + long_name(*m);
  throw UsageError{"选项 " + quote_text("--" + std::string(name)) + " 有歧义，可能是: " + list};
}

// An unknown short option: the whole argument is named (a multi-byte
// character is never cut), with the long option it may have meant.
[[noreturn]] void unknown_short(std::string_view arg) {
  const std::string_view name = arg.substr(1, arg.find('=') - 1);  // npos - 1 still means "to the end"
  for (const OptionDef& s : OPTION_DEFS) {
    if (name.size() >= 2 && std::string_view(s.name).starts_with(name))
      throw UsageError{"未知选项: " + quote_text(arg) + "（是否想用 '" + long_name(s) + "'？）"};
  }
  throw UsageError{"未知选项: " + quote_text(arg)};
}

}  // namespace

const char* const USAGE =
    "用法: lcg_random [-h] [--count COUNT] [--seed SEED] [--min MIN] [--max MAX]\n"
    "                 [-u] [--numbered] [-w WIDTH] [--skip N] [--print-seed] [--version]\n";

std::string help_text() {
  std::string out = USAGE;
  out += "\nLCG 随机数生成器（[1,99999999]）\n\n选项:\n";
  for (const OptionDef& s : OPTION_DEFS) {
    std::string left = s.short_name != 0 ? std::string("-") + s.short_name + ", " : "    ";
    left += long_name(s);
    if (s.value_name != nullptr) left += std::string("=") + s.value_name;
    out += "  " + left + std::string(left.size() < 24 ? 24 - left.size() : 1, ' ') + s.help + "\n";
  }
  out +=
      "\n"
      "整数写法: 两端可有空白，可带 + 或 -，任意文字的十进制数字（如 １２３），数字间可有单个下划线（1_000），最多 4300 位。\n"
      "退出状态: 0 成功；1 无法写出或无法取得系统熵；2 用法错误（标准输出上没有任何内容）。\n"
#if defined(_WIN32)
      // Windows has no manual pages: the README goes beside the program.
      "完整说明: lcg_random.exe 所在文件夹中的 README.txt；lcg_random --help 显示本摘要。\n";
#else
      "完整说明: man lcg_random\n";
#endif
  return out;
}

Options parse_options(int argc, char** argv) {
  Options o;
  const auto value_after = [&](int& i, const OptionDef& s) -> std::string_view {
    if (i + 1 < argc && is_value(argv[i + 1])) return argv[++i];
    throw UsageError{"选项 '" + long_name(s) + "' 需要一个值"};
  };
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') throw UsageError{"多余的参数: " + quote_text(arg)};
    if (arg == "--") {
      options_ended = true;
    } else if (arg.substr(0, 2) == "--") {
      const std::size_t eq = arg.find('=');
      const OptionDef& s = find_long(arg.substr(2, eq == arg.npos ? arg.npos : eq - 2));
      if (s.value_name == nullptr) {
        if (eq != arg.npos) throw UsageError{"选项 '" + long_name(s) + "' 不接受值"};
        apply(o, s, {});
        if (o.help) return o;
      } else {
        apply(o, s, eq != arg.npos ? arg.substr(eq + 1) : value_after(i, s));
      }
    } else {
      // A bundle of short options; one that takes a value ends it.
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const OptionDef* s = find_short(arg[k]);
        if (s == nullptr) unknown_short(arg);
        if (s->value_name == nullptr) {
          apply(o, *s, {});
          if (o.help) return o;
          continue;
        }
        apply(o, *s, k + 1 < arg.size() ? arg.substr(k + 1) : value_after(i, *s));
        break;
      }
    }
  }
  if (o.help || o.version) return o;
  if (o.lo > o.hi)
    throw UsageError{"--min (" + std::to_string(o.lo) + ") 不能大于 --max (" + std::to_string(o.hi) + ")"};
  // Numbered lines are counted in 64 bits, from the skip on.
  if (o.numbered && o.count > 0 && (!o.skip_lines || *o.skip_lines > INT64_MAX - o.count))
    throw UsageError{"与 '--numbered' 同用时，'--skip' 与 '--count' 之和不能超过 " + std::to_string(INT64_MAX) +
                     "（最后一行的序号）"};
  if (o.unique && o.count > 0 && static_cast<std::uint64_t>(o.count) > unique_capacity(o.lo, o.hi))
    throw UsageError{"不重复模式下数量(" + std::to_string(o.count) + ")超过区间 [" + std::to_string(o.lo) + ", " +
                     std::to_string(o.hi) + "] 在一个周期内能产生的不同值的个数(" +
                     std::to_string(unique_capacity(o.lo, o.hi)) + ")"};
  return o;
}

}  // namespace lcg_random
