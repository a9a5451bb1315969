#include <benchmark/benchmark.h>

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
