// BatchWriter: the command line's output, formatted into one large buffer and
// handed to the stream in blocks, so memory stays the same for any count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace lcg_random {

class BatchWriter {
 public:
  // numbered: "i v" lines (i from first_index + 1, no padding; the last
  // index must fit 64 bits); otherwise each value right-aligned in width
  // characters. The stream is in text mode, so "\n" becomes the platform's
  // line break (CR LF on Windows).
  // The wide path in use at construction (active_isa()) writes its lines.
  BatchWriter(std::FILE* out, bool numbered, unsigned width, std::int64_t first_index = 0);
  ~BatchWriter();
  BatchWriter(const BatchWriter&) = delete;
  BatchWriter& operator=(const BatchWriter&) = delete;

  // What the caller knows of every value, from the range it draws from.
  enum class Range {
    under_1e8,         // 0 .. 99999999
    signed_under_1e8,  // |v| < 10^8
    under_1e9,         // 0 .. 999999999
    signed_under_1e9,  // |v| < 10^9
    under_1e10,        // 0 .. 9999999999
    signed_under_1e10, // |v| < 10^10
    any,
  };
  // The narrowest range that lo..hi lies in.
  static Range range_of(std::int64_t lo, std::int64_t hi);
  // What a short range says of its values: they may be negative; they may
  // reach 10^8; they stay below 10^9.
  static constexpr bool may_be_negative(Range r) {
    return r == Range::signed_under_1e8 || r == Range::signed_under_1e9 || r == Range::signed_under_1e10;
  }
  static constexpr bool may_reach_1e8(Range r) { return r != Range::under_1e8 && r != Range::signed_under_1e8; }
  static constexpr bool under_1e9(Range r) {
    return r == Range::under_1e8 || r == Range::signed_under_1e8 || r == Range::under_1e9 ||
           r == Range::signed_under_1e9;
  }

  // Appends the lines of values[0..n); false once a write has failed. Values
  // of a known short range are assembled a machine word at a time.
  bool put(const std::int64_t* values, std::size_t n, Range range);

  // Writes out what is buffered and flushes the stream; false on failure,
  // with errno set by the failed call.
  bool flush();

 private:
  // The line buffer: FIRST_BUFFER bytes, then, once the output has filled
  // them, BUFFER_SIZE, or MAPPED_BUFFER in a mapping of its own (Linux;
  // batch_writer.cpp says why).
  static constexpr std::size_t FIRST_BUFFER = std::size_t{1} << 14;
  static constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 18;
  static constexpr std::size_t MAPPED_BUFFER = std::size_t{1} << 19;
  struct Release {
    std::size_t mapped;  // the size of the buffer's mapping, 0 for new[]
    void operator()(char* p) const;
  };
  // The wide formatter in use and its tables (batch_writer.cpp).
  struct Wide;

  // Writes out what is buffered; the first time, moves on to the large buffer.
  bool _drain();
  // Appends line(p, v) for each value, draining the buffer as it fills.
  template <typename Line>
  bool _put_lines(const std::int64_t* values, std::size_t n, Line line);
  // Puts what the wide formatter F takes of values[0..n) (whole groups, where
  // it has a form for the lines); sets done to their number.
  template <typename F>
  bool _put_wide(const typename F::Layout& layout, const std::int64_t* values, std::size_t n, Range range,
                 std::size_t& done);
  // Hands values[0..count) (whole groups) to put(p, end, v, k), which writes
  // the lines of the k values from v at p and returns their end, as many at
  // once as the buffer has room for: a line takes at most line_size bytes,
  // and a call touches at most overrun bytes past its end. done: values
  // written.
  template <typename Put>
  bool _put_groups(const std::int64_t* values, std::size_t count, std::size_t group, std::size_t line_size,
                   std::size_t overrun, std::size_t& done, Put put);

  std::FILE* _out;
  bool _numbered;
  unsigned _width;
  std::size_t _line_room;  // the most one line may touch
  std::int64_t _index = 0;
  std::size_t _used = 0;
  std::size_t _capacity = FIRST_BUFFER;
  std::unique_ptr<char[], Release> _buf;
  std::unique_ptr<Wide> _wide;
};

}  // namespace lcg_random
