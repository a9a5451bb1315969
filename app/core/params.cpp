#include "params.h"

#include "quote.h"
#include "unicode.h"

namespace lcg_app {

using lcg_random::IntText;

namespace {

bool is_entry_space(char32_t c) { return lcg_random::is_int_white_space(c) || (c >= 0x1C && c <= 0x1F); }

std::string str(std::string_view s) { return std::string(s); }

// The first max_chars code points of text.
std::string_view first_chars(std::string_view text, std::size_t max_chars) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < max_chars && pos < text.size(); ++n) lcg_random::decode_utf8(text, pos);
  return text.substr(0, pos);
}

// _read_int for the given entry, its failure marked with that entry.
IntText read_field(Field field, std::string_view var, std::string_view name, std::int64_t lo, std::int64_t hi) {
  try {
    return _read_int(var, name, lo, hi);
  } catch (const InputError& e) {
    throw InputError(e.what(), field);
  }
}

}  // namespace

std::string_view trim_entry(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    if (!is_entry_space(lcg_random::decode_utf8(text, pos))) {
      if (begin == text.size()) begin = start;
      end = pos;
    }
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

IntText _read_int(std::string_view var, std::string_view name, std::optional<std::int64_t> lo,
                  std::optional<std::int64_t> hi) {
  const std::string_view raw = trim_entry(var);
  if (raw.empty()) throw InputError(str(name) + "不能为空");
  const auto parsed = lcg_random::parse_int_text(raw);
  if (!parsed.ok()) throw InputError(str(name) + "必须是整数: " + lcg_random::quote_text(raw));
  const IntText& v = *parsed.value;
  if (lo && v.compare(*lo) < 0)
    throw InputError(str(name) + "不能小于 " + IntText(*lo).canonical() + ": " + v.canonical());
  if (hi && v.compare(*hi) > 0)
    throw InputError(str(name) + "不能大于 " + IntText(*hi).canonical() + ": " + v.canonical());
  return v;
}

GenerateParams read_params(std::string_view count_text, std::string_view lo_text, std::string_view hi_text,
                           std::string_view seed_text, bool allow_dup) {
  GenerateParams p;
  // The bounds checks leave every value well inside 64 bits.
  p.count = *read_field(Field::count, count_text, "生成数量", 1, MAX_N).to_int64();
  p.lo = *read_field(Field::lo, lo_text, "范围下界", GLOBAL_LO, GLOBAL_HI).to_int64();
  p.hi = *read_field(Field::hi, hi_text, "范围上界", GLOBAL_LO, GLOBAL_HI).to_int64();
  if (p.lo > p.hi)
    throw InputError("范围下界(" + std::to_string(p.lo) + ")不能大于上界(" + std::to_string(p.hi) + ")", Field::lo);
  p.allow_dup = allow_dup;

  const std::string_view seed = trim_entry(seed_text);
  if (!seed.empty()) {
    const auto parsed = lcg_random::parse_int_text(seed);
    if (parsed.error == lcg_random::ParseError::too_many_digits)
      throw InputError("Integer text exceeds the limit of " + std::to_string(IntText::MAX_DIGITS) +
                       " digits: it has " + std::to_string(parsed.digit_count) + " digits",
                       Field::seed);
    if (!parsed.ok())
      throw InputError("invalid literal for an integer in base 10: " +
                       str(first_chars(lcg_random::quote_text(seed), 200)),
                     Field::seed);
    p.seed = *parsed.value;
  }

  if (!p.allow_dup) {
    const std::int64_t capacity = p.hi - p.lo + 1;
    if (p.count > capacity)
      throw InputError("去重模式下数量(" + std::to_string(p.count) + ")超过区间容量(" + std::to_string(capacity) +
                       ")，无法全部不重复",
                       Field::count);
  }
  return p;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    lcg_random::append_utf8(out, c);
  }
  return out;
}

}  // namespace lcg_app
