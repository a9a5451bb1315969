// The whole Generate click of the worst run (1000000 distinct values of
// 1..1000000, about 11.45 million draws), from the button to the whole window
// painted, on Qt's offscreen platform; then the same click and a bare loop of
// as many next_int calls, timed alternately, and the peak memory. With
// --first: only the first click of this fresh process, beside the bare loop.
// With --copies: the copies of a million values, 复制结果 and the three for
// spreadsheets.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lcg.h"
#include "lcg_app.h"

namespace {

// Confirmations that need no answer, so that copies can be timed.
struct SilentDialogs : lcg_app::Dialogs {
  void info(QWidget*, const QString&, const QString&) override {}
};

struct Window {
  SilentDialogs dialogs;
  QWidget root;
  lcg_app::LCGApp app{&root, &dialogs};
  QPushButton* generate = nullptr;

  Window() {
    root.show();
    root.findChild<QLineEdit*>("var_count")->setText("1000000");
    root.findChild<QLineEdit*>("var_lo")->setText("1");
    root.findChild<QLineEdit*>("var_hi")->setText("1000000");
    generate = root.findChild<QPushButton*>("generate");
  }
  void click() {
    generate->click();
    benchmark::DoNotOptimize(root.grab());  // every widget painted
  }
};

std::int64_t worst_run_draws() {
  lcg_random::LCG g(lcg_random::IntText(985965));
  std::vector<bool> seen(1000001);
  std::int64_t found = 0, draws = 0;
  while (found < 1000000) {
    ++draws;
    const auto v = static_cast<std::size_t>(g.next_int(1, 1000000));
    if (!seen[v]) seen[v] = true, ++found;
  }
  return draws;
}

std::int64_t bare_loop(std::int64_t draws) {
  lcg_random::LCG g(lcg_random::IntText(985965));
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < draws; ++i) sum += g.next_int(1, 1000000);
  return sum;
}

void BM_worst_click_to_paint(benchmark::State& state) {
  Window w;
  for (auto _ : state) w.click();
}
BENCHMARK(BM_worst_click_to_paint)->Unit(benchmark::kMillisecond)->UseRealTime();

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--first") {
    // The first click of a fresh process (its fresh pages included), then
    // the bare loop once: run it several times for medians.
    const std::int64_t draws = worst_run_draws();
    Window w;
    auto t0 = std::chrono::steady_clock::now();
    w.click();
    const double click = ms_since(t0);
    t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bare_loop(draws));
    const double loop = ms_since(t0);
    std::printf("first click of a fresh process %.1f ms, bare loop %.1f ms, ratio %.2f\n", click, loop, click / loop);
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--copies") {
    // 复制结果 and the three spreadsheet copies of a million values, taken
    // in turn, each to the clipboard: medians of seven rounds.
    Window w;
    w.click();
    QPushButton* copy = w.root.findChild<QPushButton*>("copy");
    const char* names[] = {"copy_values", "copy_sorted", "copy_table"};
    std::vector<double> times[4];
    for (int round = 0; round < 7; ++round) {
      auto t0 = std::chrono::steady_clock::now();
      copy->click();
      times[0].push_back(ms_since(t0));
      for (int k = 0; k < 3; ++k) {
        t0 = std::chrono::steady_clock::now();
        w.root.findChild<QAction*>(names[k])->trigger();
        times[k + 1].push_back(ms_since(t0));
      }
    }
    std::printf("copies of 1000000 values, medians of 7: 复制结果 %.1f ms; values %.1f ms; sorted %.1f ms; table "
                "%.1f ms\n",
                median(times[0]), median(times[1]), median(times[2]), median(times[3]));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Alternately, in one process: click to painted window, then the bare loop.
  const std::int64_t draws = worst_run_draws();
  Window w;
  std::vector<double> clicks, loops;
  double first_click = 0;
  for (int round = 0; round < 9; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    w.click();
    clicks.push_back(ms_since(t0));
    if (round == 0) first_click = clicks.back();
    t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bare_loop(draws));
    loops.push_back(ms_since(t0));
  }
  // Selecting and copying the whole display: 100000 lines and the note.
  auto* view = w.root.findChild<lcg_app::ResultView*>("txt");
  auto t0 = std::chrono::steady_clock::now();
  view->select_all();
  view->copy();
  const double copy_ms = ms_since(t0);
  std::printf("select all and copy of the %zu displayed lines: %.1f ms\n", view->lines().size(), copy_ms);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("worst click to painted window: first %.1f ms, median %.1f ms; bare loop of %lld next_int calls: "
              "median %.1f ms; ratio %.2f\n",
              first_click, median(clicks), static_cast<long long>(draws), median(loops),
              median(clicks) / median(loops));
  std::printf("peak resident memory after %zu worst clicks and the benchmark: %ld KiB\n", clicks.size(),
              usage.ru_maxrss);
  return 0;
}
