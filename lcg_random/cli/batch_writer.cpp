#include "batch_writer.h"

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <variant>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "fast_format.h"
#include "isa.h"
#include "wide/format_avx2.h"
#include "wide/format_avx512.h"

namespace lcg_random {

// A wide path: its formatter and the tables it made for the writer's lines.
template <typename F>
struct WidePath {
  using Formatter = F;
  explicit WidePath(unsigned width) : layout(width) {}
  typename F::Layout layout;
};

struct BatchWriter::Wide {
  explicit Wide(unsigned width) {
    switch (active_isa()) {
#if LCG_HAVE_AVX512
      case Isa::avx512: path.emplace<WidePath<avx512::Formatter>>(width); break;
#endif
#if LCG_HAVE_AVX2
      case Isa::avx2: path.emplace<WidePath<avx2::Formatter>>(width); break;
#endif
      default: (void)width; break;
    }
  }
  std::variant<std::monostate
#if LCG_HAVE_AVX512
               , WidePath<avx512::Formatter>
#endif
#if LCG_HAVE_AVX2
               , WidePath<avx2::Formatter>
#endif
               > path;
};

BatchWriter::BatchWriter(std::FILE* out, bool numbered, unsigned width, std::int64_t first_index)
    : _out(out),
      _numbered(numbered),
      _width(width),
      // Two numbers of at most max(width, 20) characters, each with its slack.
      _line_room(2 * ((width > 20 ? width : 20) + fast_format::SLACK) + 2),
      _index(first_index),
      _buf(new char[FIRST_BUFFER], Release{0}),
      _wide(new Wide(width)) {}

BatchWriter::~BatchWriter() = default;

namespace {

#if defined(__linux__)
constexpr std::size_t HUGE_PAGE = std::size_t{1} << 21;

// A region of one huge page, aligned to it, that the kernel is asked to back
// with a huge page, its first `used` bytes made present at once; nullptr
// when there is no memory for it.
char* map_huge_page(std::size_t used) {
  void* const raw = mmap(nullptr, 2 * HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  if (aligned > start) munmap(raw, aligned - start);
  munmap(reinterpret_cast<void*>(aligned + HUGE_PAGE), start + HUGE_PAGE - aligned);
  char* const p = reinterpret_cast<char*>(aligned);
  madvise(p, HUGE_PAGE, MADV_HUGEPAGE);  // a request: the region works as well without
#ifdef MADV_POPULATE_WRITE
  // In one call, not a fault a page where no huge page is to be had (Linux
  // 5.14 on; an older kernel refuses it, and the pages fault in as used).
  madvise(p, used, MADV_POPULATE_WRITE);
#endif
  return p;
}
#endif

}  // namespace

void BatchWriter::Release::operator()(char* p) const {
#if defined(__linux__)
  if (mapped > 0) {
    munmap(p, mapped);
    return;
  }
#endif
  delete[] p;
}

bool BatchWriter::_drain() {
  if (_used > 0 && std::fwrite(_buf.get(), 1, _used, _out) != _used) return false;
  _used = 0;
  if (_capacity == FIRST_BUFFER) {
    // A batch that outgrows the first buffer gets the large one. On Linux it
    // lies in a huge page where the system has them: its first pass then
    // takes one page fault instead of one a 4 KiB page, and a fault costs
    // up to 15 us on a virtual machine. There it is MAPPED_BUFFER, twice
    // BUFFER_SIZE, in half the writes: a write(2) costs more than a
    // microsecond there even to /dev/null. It is half of a 1 MiB L2 cache,
    // so that its lines are still there when the next pass writes them (a
    // whole 1 MiB made numbered lines 1.03 times as slow). A short batch
    // touches only a page or two of the first buffer.
#if defined(__linux__)
    static_assert(MAPPED_BUFFER <= HUGE_PAGE);
    if (char* const huge = map_huge_page(MAPPED_BUFFER)) {
      _buf = std::unique_ptr<char[], Release>(huge, Release{HUGE_PAGE});
      _capacity = MAPPED_BUFFER;
      return true;
    }
#endif
    _capacity = BUFFER_SIZE;
    _buf = std::unique_ptr<char[], Release>(new char[BUFFER_SIZE], Release{0});
  }
  return true;
}

template <typename Line>
bool BatchWriter::_put_lines(const std::int64_t* values, std::size_t n, Line line) {
  // Kept in locals: stores through char* could alias the members.
  char* buf = _buf.get();
  char* limit = buf + _capacity - _line_room;
  char* p = buf + _used;
  for (std::size_t i = 0; i < n; ++i) {
    if (p > limit) {
      _used = static_cast<std::size_t>(p - buf);
      if (!_drain()) return false;
      buf = _buf.get();
      limit = buf + _capacity - _line_room;
      p = buf;
    }
    p = line(p, values[i]);
  }
  _used = static_cast<std::size_t>(p - buf);
  return true;
}

BatchWriter::Range BatchWriter::range_of(std::int64_t lo, std::int64_t hi) {
  constexpr std::int64_t E8 = 100000000, E9 = 1000000000;
  constexpr auto E10 = static_cast<std::int64_t>(fast_format::SHORT_LIMIT);
  if (lo >= 0) return hi < E8 ? Range::under_1e8 : hi < E9 ? Range::under_1e9 : hi < E10 ? Range::under_1e10 : Range::any;
  if (lo > -E8 && hi < E8) return Range::signed_under_1e8;
  if (lo > -E9 && hi < E9) return Range::signed_under_1e9;
  return lo > -E10 && hi < E10 ? Range::signed_under_1e10 : Range::any;
}

namespace {

// Calls f with put_short's two switches for a short range: whether values
// may be negative, whether they may reach 10^8.
template <typename F>
auto with_short_kind(BatchWriter::Range range, F f) {
  return fast_format::with_switches(BatchWriter::may_be_negative(range), BatchWriter::may_reach_1e8(range), f);
}

}  // namespace

template <typename Put>
bool BatchWriter::_put_groups(const std::int64_t* values, std::size_t count, std::size_t group, std::size_t line_size,
                              std::size_t overrun, std::size_t& done, Put put) {
  assert(count % group == 0);
  for (std::size_t at = 0; at < count;) {
    const std::size_t room = _used + overrun < _capacity ? _capacity - overrun - _used : 0;
    std::size_t take = room / (group * line_size) * group;
    if (take == 0) {
      if (!_drain()) return false;
      continue;
    }
    if (take > count - at) take = count - at;
    _used = static_cast<std::size_t>(put(_buf.get() + _used, _buf.get() + _capacity, values + at, take) - _buf.get());
    assert(_used <= _capacity - overrun);
    at += take;
    done = at;
  }
  return true;
}

template <typename F>
bool BatchWriter::_put_wide(const typename F::Layout& layout, const std::int64_t* values, std::size_t n, Range range,
                            std::size_t& done) {
  constexpr wide::Limits limits = F::LIMITS;
  done = 0;
  if (n < limits.group || range == Range::any) return true;
  const std::size_t k = n / limits.group * limits.group;
  const wide::Shape shape{may_be_negative(range), may_reach_1e8(range), under_1e9(range)};
  const auto groups = [&](std::size_t line_size, auto put) {
    return _put_groups(values, k, limits.group, line_size, limits.overrun, done, put);
  };
  if (_numbered) {
    if (_index < 0 || static_cast<std::uint64_t>(_index) + k >= limits.index_limit) return true;
    return groups(limits.numbered_line, [&](char* p, const char* end, const std::int64_t* v, std::size_t m) {
      p = F::put_numbered(p, end, v, m, static_cast<std::uint64_t>(_index), layout, shape);
      _index += static_cast<std::int64_t>(m);
      return p;
    });
  }
  if (range == Range::under_1e8 && _width == 8) {
    return groups(limits.default_line, [](char* p, const char* end, const std::int64_t* v, std::size_t m) {
      return F::put_default(p, end, v, m);
    });
  }
  if (_width > limits.max_width) return true;
  return groups(limits.short_line, [&](char* p, const char* end, const std::int64_t* v, std::size_t m) {
    return F::put_short(p, end, v, m, layout, shape);
  });
}

bool BatchWriter::put(const std::int64_t* values, std::size_t n, Range range) {
  namespace ff = fast_format;
  std::size_t wide = 0;
  const bool wide_ok = std::visit(
      [&](const auto& path) {
        if constexpr (std::is_same_v<std::decay_t<decltype(path)>, std::monostate>) {
          return true;
        } else {
          using F = typename std::decay_t<decltype(path)>::Formatter;
          return _put_wide<F>(path.layout, values, n, range, wide);
        }
      },
      _wide->path);
  if (!wide_ok) return false;
  values += wide;
  n -= wide;
  const bool short_values = range != Range::any;
  if (_numbered) {
    std::int64_t index = _index;
    bool ok;
    const std::uint64_t last = static_cast<std::uint64_t>(index) + n;
    if (short_values && last < ff::SHORT_LIMIT) {
      const ff::Columns& columns = ff::Columns::get();
      // Numbers of up to 8 digits take the index's short form.
      const auto lines = [&](auto is_signed, auto high, auto index_high) {
        return _put_lines(values, n, [&index, &columns](char* p, std::int64_t v) {
          p = ff::put_short<false, decltype(index_high)::value>(p, ++index, 0, columns);
          *p++ = ' ';
          p = ff::put_short<decltype(is_signed)::value, decltype(high)::value>(p, v, 0, columns);
          *p++ = '\n';
          return p;
        });
      };
      ok = with_short_kind(range, [&](auto is_signed, auto high) {
        return last < 100000000u ? lines(is_signed, high, std::false_type()) : lines(is_signed, high, std::true_type());
      });
    } else {
      ok = _put_lines(values, n, [&index](char* p, std::int64_t v) {
        p = ff::put_padded(p, ++index, 0);
        *p++ = ' ';
        p = ff::put_padded(p, v, 0);
        *p++ = '\n';
        return p;
      });
    }
    _index = index;
    return ok;
  }
  const unsigned width = _width;
  if (range == Range::under_1e8 && width == 8) {
    // The default: every line is eight characters and a line feed.
    const ff::Columns& columns = ff::Columns::get();
    return _put_lines(values, n, [&columns](char* p, std::int64_t v) {
      unsigned digits;
      ff::store_word(p, columns.spaced(static_cast<std::uint64_t>(v), digits));
      p[8] = '\n';
      return p + 9;
    });
  }
  if (short_values && width <= 8) {
    const ff::Columns& columns = ff::Columns::get();
    return with_short_kind(range, [&](auto is_signed, auto high) {
      return _put_lines(values, n, [width, &columns](char* p, std::int64_t v) {
        p = ff::put_short<decltype(is_signed)::value, decltype(high)::value>(p, v, width, columns);
        *p++ = '\n';
        return p;
      });
    });
  }
  return _put_lines(values, n, [width](char* p, std::int64_t v) {
    p = ff::put_padded(p, v, width);
    *p++ = '\n';
    return p;
  });
}

bool BatchWriter::flush() { return _drain() && std::fflush(_out) == 0; }

}  // namespace lcg_random
