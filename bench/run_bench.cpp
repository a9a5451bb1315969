// The worst run the window allows: 1000000 distinct values from 1..1000000.
#include <benchmark/benchmark.h>

#include <unordered_set>

#include "lcg.h"
#include "run.h"

namespace {

lcg_app::GenerateParams worst_run() {
  lcg_app::GenerateParams p;
  p.count = lcg_app::MAX_N;
  p.lo = 1;
  p.hi = lcg_app::MAX_N;
  p.allow_dup = false;
  p.seed = lcg_random::IntText(985965);
  return p;
}

// The number of next_int calls that the worst run makes.
std::int64_t worst_run_draws() {
  const auto p = worst_run();
  lcg_random::LCG gen(*p.seed);
  std::vector<bool> seen(static_cast<std::size_t>(p.hi + 1));
  std::int64_t found = 0, draws = 0;
  while (found < p.count) {
    ++draws;
    const auto v = static_cast<std::size_t>(gen.next_int(p.lo, p.hi));
    if (!seen[v]) seen[v] = true, ++found;
  }
  return draws;
}

void BM_worst_run_draw_values(benchmark::State& state) {
  const auto p = worst_run();
  for (auto _ : state) benchmark::DoNotOptimize(lcg_app::draw_values(p));
}
BENCHMARK(BM_worst_run_draw_values)->Unit(benchmark::kMillisecond);

void BM_worst_run_bare_next_int_loop(benchmark::State& state) {
  const std::int64_t draws = worst_run_draws();
  state.counters["draws"] = static_cast<double>(draws);
  for (auto _ : state) {
    lcg_random::LCG gen(lcg_random::IntText(985965));
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < draws; ++i) sum += gen.next_int(1, lcg_app::MAX_N);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_worst_run_bare_next_int_loop)->Unit(benchmark::kMillisecond);

// For comparison only: the same loop with a hash set for membership.
void BM_worst_run_with_unordered_set(benchmark::State& state) {
  const auto p = worst_run();
  for (auto _ : state) {
    lcg_random::LCG gen(*p.seed);
    std::unordered_set<std::int64_t> seen;
    std::vector<std::int64_t> values;
    values.reserve(static_cast<std::size_t>(p.count));
    while (values.size() < static_cast<std::size_t>(p.count)) {
      const auto v = gen.next_int(p.lo, p.hi);
      if (seen.insert(v).second) values.push_back(v);
    }
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_worst_run_with_unordered_set)->Unit(benchmark::kMillisecond);

void BM_worst_run_whole_stage(benchmark::State& state) {
  const auto p = worst_run();
  for (auto _ : state) benchmark::DoNotOptimize(lcg_app::run_generation(p));
}
BENCHMARK(BM_worst_run_whole_stage)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A few distinct values of the widest window range: the membership set's
// set-up must cost by the count, not by the range.
void BM_five_distinct_of_the_widest_range(benchmark::State& state) {
  lcg_app::GenerateParams p = worst_run();
  p.count = 5;
  p.hi = lcg_app::GLOBAL_HI;
  for (auto _ : state) benchmark::DoNotOptimize(lcg_app::draw_values(p));
}
BENCHMARK(BM_five_distinct_of_the_widest_range)->Unit(benchmark::kMicrosecond);

}  // namespace
