#include <benchmark/benchmark.h>

#include <vector>

#include "fast_format.h"
#include "int_text.h"
#include "lcg.h"

namespace {

lcg_random::LCG seeded() { return lcg_random::LCG(lcg_random::IntText(12345)); }

void BM_next_int_default_range(benchmark::State& state) {
  auto g = seeded();
  for (auto _ : state) benchmark::DoNotOptimize(g.next_int());
}
BENCHMARK(BM_next_int_default_range);

void BM_next_int_full_64_bit(benchmark::State& state) {
  auto g = seeded();
  for (auto _ : state)
    benchmark::DoNotOptimize(g.next_int(INT64_MIN, INT64_MAX));
}
BENCHMARK(BM_next_int_full_64_bit);

void BM_parse_int_text_4300_digits(benchmark::State& state) {
  const std::string text(4300, '7');
  for (auto _ : state) benchmark::DoNotOptimize(lcg_random::parse_int_text(text));
}
BENCHMARK(BM_parse_int_text_4300_digits);

}  // namespace

namespace {

// Per value: the lanes of fill against the one-step-at-a-time chain.
void BM_fill_default_range(benchmark::State& state) {
  auto g = seeded();
  std::vector<std::int64_t> block(4096);
  for (auto _ : state) {
    g.fill(block.data(), block.size());
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_fill_default_range);

// Per line: right-aligned in 8, as the command line prints by default.
void BM_format_padded_8(benchmark::State& state) {
  auto g = seeded();
  std::vector<std::int64_t> block(4096);
  g.fill(block.data(), block.size());
  std::vector<char> out(4096 * 9 + 128);
  for (auto _ : state) {
    char* p = out.data();
    for (std::int64_t v : block) {
      p = lcg_random::fast_format::put_padded(p, v, 8);
      *p++ = '\n';
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_format_padded_8);

}  // namespace
