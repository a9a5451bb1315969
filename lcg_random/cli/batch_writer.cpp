#include "batch_writer.h"

#include "fast_format.h"

namespace lcg_random {

BatchWriter::BatchWriter(std::FILE* out, bool numbered, unsigned width)
    : _out(out),
      _numbered(numbered),
      _width(width),
      // Two numbers of at most max(width, 20) characters, each with its slack.
      _line_room(2 * ((width > 20 ? width : 20) + fast_format::SLACK) + 2),
      _buf(new char[BUFFER_SIZE]) {}

bool BatchWriter::_drain() {
  if (_used > 0 && std::fwrite(_buf.get(), 1, _used, _out) != _used) return false;
  _used = 0;
  return true;
}

template <typename Line>
bool BatchWriter::_put_lines(const std::int64_t* values, std::size_t n, Line line) {
  // Kept in locals: stores through char* could alias the members.
  char* const buf = _buf.get();
  char* const limit = buf + BUFFER_SIZE - _line_room;
  char* p = buf + _used;
  for (std::size_t i = 0; i < n; ++i) {
    if (p > limit) {
      _used = static_cast<std::size_t>(p - buf);
      if (!_drain()) return false;
      p = buf;
    }
    p = line(p, values[i]);
  }
  _used = static_cast<std::size_t>(p - buf);
  return true;
}

bool BatchWriter::put(const std::int64_t* values, std::size_t n, bool below_1e8) {
  namespace ff = fast_format;
  if (_numbered) {
    std::int64_t index = _index;
    const bool ok = _put_lines(values, n, [&index](char* p, std::int64_t v) {
      p = ff::put_padded(p, ++index, 0);
      *p++ = ' ';
      p = ff::put_padded(p, v, 0);
      *p++ = '\n';
      return p;
    });
    _index = index;
    return ok;
  }
  const unsigned width = _width;
  if (below_1e8 && width == 8) {
    // The default: every line is eight characters and a line feed.
    const ff::Columns& columns = ff::Columns::get();
    return _put_lines(values, n, [&columns](char* p, std::int64_t v) {
      unsigned digits;
      ff::store_word(p, columns.spaced(static_cast<std::uint64_t>(v), digits));
      p[8] = '\n';
      return p + 9;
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
