// The whole Generate click of the worst run, from the handler to the painted
// result area, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "lcg_app.h"

namespace {

void BM_worst_click_to_paint(benchmark::State& state) {
  QWidget root;
  lcg_app::LCGApp app(&root);
  root.show();
  root.findChild<QLineEdit*>("var_count")->setText("1000000");
  root.findChild<QLineEdit*>("var_lo")->setText("1");
  root.findChild<QLineEdit*>("var_hi")->setText("1000000");
  auto* generate = root.findChild<QPushButton*>("generate");
  auto* txt = root.findChild<QPlainTextEdit*>("txt");
  for (auto _ : state) {
    generate->click();
    txt->viewport()->repaint();
    root.repaint();
  }
}
BENCHMARK(BM_worst_click_to_paint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
