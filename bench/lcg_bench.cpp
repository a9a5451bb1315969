#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "fast_format.h"
#include "batch_writer.h"
#include "int_text.h"
#include "isa.h"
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

namespace {

// The command line's worst no-repeat batch, 1000000 distinct values of
// 1..1000000 as numbered lines, in process to /dev/null, against a bare loop
// of as many next_int calls as that batch draws.
std::int64_t draws_for_all_of(std::int64_t n) {
  auto g = lcg_random::LCG(lcg_random::IntText(985965));
  std::vector<bool> seen(static_cast<std::size_t>(n) + 1);
  std::int64_t found = 0, draws = 0;
  while (found < n) {
    ++draws;
    const auto v = static_cast<std::size_t>(g.next_int(1, n));
    if (!seen[v]) seen[v] = true, ++found;
  }
  return draws;
}

void BM_cli_unique_numbered_million(benchmark::State& state) {
  std::FILE* null = std::fopen("/dev/null", "w");
  std::vector<std::string> args = {"lcg_random", "--seed", "985965", "-u", "--numbered", "-n", "1000000",
                                   "--min", "1", "--max", "1000000"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  for (auto _ : state) benchmark::DoNotOptimize(lcg_random::run_cli(static_cast<int>(argv.size()), argv.data(), null, stderr));
  std::fclose(null);
}
BENCHMARK(BM_cli_unique_numbered_million)->Unit(benchmark::kMillisecond);

void BM_bare_next_int_loop_same_draws(benchmark::State& state) {
  const std::int64_t draws = draws_for_all_of(1000000);
  state.counters["draws"] = static_cast<double>(draws);
  for (auto _ : state) {
    auto g = lcg_random::LCG(lcg_random::IntText(985965));
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < draws; ++i) sum += g.next_int(1, 1000000);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_bare_next_int_loop_same_draws)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Per value, each path: fill's lanes (against next_int's one step at a time
// above), and the batch writer's lines shape by shape
// (to /dev/null). Argument 0 is the portable path, 1 the AVX-512 path, 2 the
// AVX2 path
// (skipped where the processor has none).
bool choose(benchmark::State& state) {
  const lcg_random::Isa isas[] = {lcg_random::Isa::portable, lcg_random::Isa::avx512, lcg_random::Isa::avx2};
  const auto isa = isas[state.range(0)];
  if (lcg_random::use_isa(isa)) return true;
  state.SkipWithError("this processor cannot run the path");
  return false;
}

void BM_fill_path(benchmark::State& state) {
  if (!choose(state)) return;
  auto g = seeded();
  std::vector<std::int64_t> block(4096);
  for (auto _ : state) {
    g.fill(block.data(), block.size());
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * 4096);
  lcg_random::use_isa(lcg_random::supported_isa());
}
BENCHMARK(BM_fill_path)->Arg(0)->Arg(1)->Arg(2);

void writer_lines(benchmark::State& state, bool numbered, unsigned width, std::int64_t lo, std::int64_t hi) {
  if (!choose(state)) return;
  auto g = seeded();
  // Blocks of 4096 values, 64 of them in turn: one block over and over would
  // let the branch predictor learn its lengths and signs.
  constexpr std::size_t BLOCK = 4096, BLOCKS = 64;
  std::vector<std::int64_t> values(BLOCK * BLOCKS);
  g.fill(values.data(), values.size(), lo, hi);
  std::FILE* null = std::fopen("/dev/null", "w");
  {
    // A new writer now and then keeps numbered lines' indexes below 10^7.
    auto writer = std::make_unique<lcg_random::BatchWriter>(null, numbered, width);
    const auto range = lcg_random::BatchWriter::range_of(lo, hi);
    std::size_t lines = 0, at = 0;
    for (auto _ : state) {
      if ((lines += BLOCK) > 10000000) {
        writer = std::make_unique<lcg_random::BatchWriter>(null, numbered, width);
        lines = BLOCK;
      }
      benchmark::DoNotOptimize(writer->put(values.data() + at, BLOCK, range));
      at = (at + BLOCK) % values.size();
    }
    writer->flush();
  }
  std::fclose(null);
  state.SetItemsProcessed(state.iterations() * 4096);
  lcg_random::use_isa(lcg_random::supported_isa());
}

void BM_lines_default(benchmark::State& s) { writer_lines(s, false, 8, 1, 99999999); }
void BM_lines_w0(benchmark::State& s) { writer_lines(s, false, 0, 1, 99999999); }
void BM_lines_numbered(benchmark::State& s) { writer_lines(s, true, 0, 1, 99999999); }
void BM_lines_max_999999999(benchmark::State& s) { writer_lines(s, false, 8, 1, 999999999); }
void BM_lines_negative(benchmark::State& s) { writer_lines(s, false, 8, -50000000, 49999999); }
void BM_lines_w12(benchmark::State& s) { writer_lines(s, false, 12, 1, 99999999); }
BENCHMARK(BM_lines_default)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_lines_w0)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_lines_numbered)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_lines_max_999999999)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_lines_negative)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_lines_w12)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
