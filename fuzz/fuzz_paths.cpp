// Every path the processor can run against the portable one and against
// std::to_chars: fill gives next_int's values and final state, and the batch
// writer gives the reference lines byte for byte, for a range of any kind, a
// width, numbered lines from any first index, a count, the sizes of the pieces
// handed to the writer, a seed and a skip, all taken from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "batch_writer.h"
#include "fuzz_check.h"
#include "int_text.h"
#include "isa.h"
#include "lcg.h"

namespace {

using lcg_random::BatchWriter;
using lcg_random::Isa;

constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();

struct Case {
  std::int64_t lo = 1, hi = 1;
  unsigned width = 8;
  bool numbered = false;
  std::int64_t first_index = 0;  // numbered lines start after it
  std::size_t count = 0;
  std::vector<std::size_t> pieces;
  std::int64_t seed = 0;
  std::uint64_t skip = 0;
};

// lo <= hi, both within [low, high].
void pick_range(FuzzedDataProvider& in, std::int64_t low, std::int64_t high, Case& c) {
  c.lo = in.ConsumeIntegralInRange(low, high);
  c.hi = in.ConsumeIntegralInRange(low, high);
  if (c.lo > c.hi) std::swap(c.lo, c.hi);
}

Case read_case(FuzzedDataProvider& in) {
  Case c;
  constexpr std::int64_t E8 = 100000000, E9 = 1000000000, E10 = 10000000000;
  // Each kind of range the writer knows, and ranges past them.
  switch (in.ConsumeIntegralInRange(0, 8)) {
    case 0: pick_range(in, 0, 9999, c); break;
    case 1: pick_range(in, 0, E8 - 1, c); break;
    case 2: pick_range(in, 0, E9 - 1, c); break;
    case 3: pick_range(in, 0, E10 - 1, c); break;
    case 4: pick_range(in, -E8 + 1, E8 - 1, c); break;
    case 5: pick_range(in, -E9 + 1, E9 - 1, c); break;
    case 6: pick_range(in, -E10 + 1, E10 - 1, c); break;
    case 7: pick_range(in, I64_MIN, I64_MAX, c); break;
    default: c.lo = I64_MIN, c.hi = I64_MAX; break;
  }
  c.width = in.ConsumeIntegralInRange(0u, 40u);
  c.numbered = in.ConsumeBool();
  c.count = in.ConsumeIntegralInRange<std::size_t>(0, 3000);
  // First indexes near the edges where a numbered line's index changes form.
  const std::int64_t back = in.ConsumeIntegralInRange<std::int64_t>(0, 2000);
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: c.first_index = back; break;
    case 1: {
      // Where the index gains its second to eighth digit.
      std::int64_t power = 10;
      for (int k = in.ConsumeIntegralInRange(1, 7); k > 1; --k) power *= 10;
      c.first_index = power > back ? power - back : 0;
      break;
    }
    case 2: c.first_index = E8 - back; break;
    case 3: c.first_index = E10 - back; break;
    default: c.first_index = I64_MAX - static_cast<std::int64_t>(c.count) - back; break;
  }
  const std::size_t n_pieces = in.ConsumeIntegralInRange<std::size_t>(1, 6);
  for (std::size_t i = 0; i < n_pieces; ++i) c.pieces.push_back(in.ConsumeIntegralInRange<std::size_t>(1, 4200));
  c.seed = in.ConsumeIntegral<std::int64_t>();
  c.skip = in.ConsumeIntegral<std::uint64_t>();
  return c;
}

std::string reference(std::int64_t v, unsigned width) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  const std::string digits(buf, r.ptr);
  return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

std::string reference_lines(const Case& c, const std::vector<std::int64_t>& values) {
  std::string out;
  std::int64_t i = c.first_index;
  for (std::int64_t v : values) out += (c.numbered ? reference(++i, 0) + " " + reference(v, 0) : reference(v, c.width)) + "\n";
  return out;
}

std::string writer_lines(const Case& c, const std::vector<std::int64_t>& values) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  check(f != nullptr, "open_memstream");
  {
    BatchWriter writer(f, c.numbered, c.width, c.numbered ? c.first_index : 0);
    const auto range = BatchWriter::range_of(c.lo, c.hi);
    for (std::size_t at = 0, k = 0; at < values.size(); ++k) {
      const std::size_t n = std::min(c.pieces[k % c.pieces.size()], values.size() - at);
      check(writer.put(values.data() + at, n, range), "put");
      at += n;
    }
    check(writer.flush(), "flush");
  }
  std::fclose(f);
  std::string out(text, size);
  std::free(text);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const Case c = read_case(in);
  const lcg_random::IntText seed(c.seed);

  // The reference values: next_int, one call at a time.
  lcg_random::LCG reference_gen(seed);
  reference_gen.discard(c.skip);
  std::vector<std::int64_t> want(c.count);
  for (auto& v : want) v = reference_gen.next_int(c.lo, c.hi);

  // Values the writer must also take: chosen by the input, within the range.
  // (A bounded number: an empty range takes no bytes to choose from.)
  std::vector<std::pair<std::size_t, std::int64_t>> placed;
  const std::size_t n_placed = c.count > 0 ? in.ConsumeIntegralInRange<std::size_t>(0, 256) : 0;
  for (std::size_t i = 0; i < n_placed && in.remaining_bytes() > 0; ++i)
    placed.emplace_back(in.ConsumeIntegralInRange<std::size_t>(0, c.count - 1), in.ConsumeIntegralInRange(c.lo, c.hi));

  std::vector<Isa> isas;
  for (const Isa isa : {Isa::portable, Isa::avx2, Isa::avx512})
    if (lcg_random::can_run(isa)) isas.push_back(isa);
  std::string portable_lines;
  for (const Isa isa : isas) {
    check(lcg_random::use_isa(isa), "use_isa");
    lcg_random::LCG gen(seed);
    gen.discard(c.skip);
    std::vector<std::int64_t> values(c.count);
    gen.fill(values.data(), values.size(), c.lo, c.hi);
    check(values == want, "fill gives next_int's values");
    check(gen.x() == reference_gen.x(), "fill leaves next_int's state");

    for (const auto& [at, v] : placed) values[at] = v;
    const std::string lines = writer_lines(c, values);
    if (isa == Isa::portable) {
      check(lines == reference_lines(c, values), "portable lines equal std::to_chars's");
      portable_lines = lines;
    } else {
      check(lines == portable_lines, "wide lines equal the portable path's");
    }
  }
  lcg_random::use_isa(lcg_random::supported_isa());
  return 0;
}
