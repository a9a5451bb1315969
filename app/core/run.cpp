#include "run.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include "distinct.h"
#include "decimal.h"
#include "lcg.h"

namespace lcg_app {

namespace {

void append_int(std::string& out, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

std::vector<std::int64_t> draw_values(const GenerateParams& p, lcg_random::LCG& gen) {
  std::vector<std::int64_t> out;
  draw_values(p, gen, out);
  return out;
}

void draw_values(const GenerateParams& p, lcg_random::LCG& gen, std::vector<std::int64_t>& out) {
  // The parameters keep count <= hi - lo + 1 <= GLOBAL_HI, within what one
  // period yields, so the no-repeat draw ends.
  if (p.allow_dup) {
    gen.next_batch(p.count, p.lo, p.hi, out);
  } else {
    gen.next_unique_batch(p.count, p.lo, p.hi, out);
  }
}

std::vector<std::int64_t> draw_values(const GenerateParams& p) {
  lcg_random::LCG gen = p.seed ? lcg_random::LCG(*p.seed) : lcg_random::LCG();
  return draw_values(p, gen);
}

std::string format_ms(double seconds) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, seconds * 1000.0, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

RunResult run_generation(const GenerateParams& p, std::vector<std::int64_t>* storage,
                         const std::function<void()>& letting_go) {
  const auto t0 = std::chrono::steady_clock::now();
  lcg_random::LCG gen = p.seed ? lcg_random::LCG(*p.seed) : lcg_random::LCG();
  const std::uint64_t start_state = gen.x();
  std::vector<std::int64_t> values;
  if (storage != nullptr) {
    if (letting_go) letting_go();
    values = std::move(*storage);
  }
  draw_values(p, gen, values);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - t0;

  RunResult r;
  r.start_state = start_state;
  r.last_seed = p.seed ? p.seed->canonical() : "系统熵真随机";
  std::int64_t unique = p.count;
  if (p.allow_dup) {
    lcg_random::DistinctSet seen(p.lo, p.hi);
    for (const std::int64_t v : values) seen.insert(v);
    unique = static_cast<std::int64_t>(seen.size());
  }
  const auto [min_it, max_it] = std::minmax_element(values.begin(), values.end());
  r.status_text = "生成 " + std::to_string(p.count) + " 个 [ " + std::to_string(p.lo) + ", " + std::to_string(p.hi) +
                  " ] · " + (p.allow_dup ? "允许重复" : "去重") + " · 种子: " + r.last_seed + " · 耗时 " +
                  format_ms(elapsed.count()) + " ms · min=" + std::to_string(*min_it) +
                  " max=" + std::to_string(*max_it) + " 去重 " + std::to_string(unique);
  r.last_results = std::move(values);
  return r;
}

namespace {

void append_line(std::string& out, std::size_t index, std::int64_t v) {
  append_int(out, static_cast<std::int64_t>(index + 1));
  out += ' ';
  append_int(out, v);
}

// Characters of v in canonical decimal.
std::size_t decimal_length(std::int64_t v) {
  const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  return lcg_random::decimal_length(magnitude) + (v < 0 ? 1 : 0);
}

// Lines of values, each as line(out, i, v) writes it, "\n" between them.
template <typename Line>
std::string joined_lines(const std::vector<std::int64_t>& values, std::size_t bytes_per_line, Line line) {
  std::string out;
  out.reserve(values.size() * bytes_per_line);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += '\n';
    line(out, i, values[i]);
  }
  return out;
}

}  // namespace

std::string numbered_text(const std::vector<std::int64_t>& values) { return joined_lines(values, 16, append_line); }

std::string values_text(const std::vector<std::int64_t>& values) {
  return joined_lines(values, 10, [](std::string& out, std::size_t, std::int64_t v) { append_int(out, v); });
}

namespace {

// values in ascending order. Values within 2^32 of the smallest (every
// window run) are sorted by their distance from it, 11 bits a pass, three
// passes: a million values in a few milliseconds, where a comparison sort
// takes ten times as long.
std::vector<std::int64_t> ascending(const std::vector<std::int64_t>& values) {
  std::vector<std::int64_t> sorted = values;
  if (sorted.size() < 2) return sorted;
  const auto [min_it, max_it] = std::minmax_element(sorted.begin(), sorted.end());
  const std::int64_t base = *min_it;
  if (static_cast<std::uint64_t>(*max_it) - static_cast<std::uint64_t>(base) > 0xFFFFFFFFu) {
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
  constexpr int BITS = 11;
  constexpr std::size_t BUCKETS = std::size_t{1} << BITS;
  std::vector<std::int64_t> other(sorted.size());
  for (int shift = 0; shift < 33; shift += BITS) {
    std::vector<std::size_t> start(BUCKETS + 1, 0);
    const auto digit = [&](std::int64_t v) {
      return static_cast<std::size_t>(((static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(base)) >> shift) &
                                      (BUCKETS - 1));
    };
    for (const std::int64_t v : sorted) ++start[digit(v) + 1];
    for (std::size_t b = 0; b < BUCKETS; ++b) start[b + 1] += start[b];
    for (const std::int64_t v : sorted) other[start[digit(v)]++] = v;  // stable: earlier passes hold
    sorted.swap(other);
  }
  return sorted;
}

}  // namespace

std::string sorted_values_text(const std::vector<std::int64_t>& values) { return values_text(ascending(values)); }

std::string table_text(const std::vector<std::int64_t>& values) {
  return joined_lines(values, 16, [](std::string& out, std::size_t i, std::int64_t v) {
    append_int(out, static_cast<std::int64_t>(i + 1));
    out += '\t';
    append_int(out, v);
  });
}

ResultLines::ResultLines(const std::vector<std::int64_t>* values)
    : _values(values), _shown(std::min(values->size(), MAX_DISPLAY)) {
  for (std::size_t i = 0; i < _shown; ++i)
    _longest = std::max(_longest, decimal_length(static_cast<std::int64_t>(i + 1)) + 1 + decimal_length((*values)[i]));
  if (values->size() > MAX_DISPLAY)
    _note = "… (共 " + std::to_string(values->size()) + " 个，仅显示前 " + std::to_string(MAX_DISPLAY) + " 个)";
}

std::string ResultLines::line(std::size_t i) const {
  if (i >= _shown) return i == _shown + 1 ? _note : std::string();
  std::string out;
  append_line(out, i, (*_values)[i]);
  return out;
}

std::string ResultLines::text() const {
  std::string out;
  out.reserve(_shown * 16 + _note.size() + 2);
  for (std::size_t i = 0; i < size(); ++i) {
    if (i > 0) out += '\n';
    if (i < _shown) {
      append_line(out, i, (*_values)[i]);
    } else {
      out += line(i);
    }
  }
  return out;
}

}  // namespace lcg_app
