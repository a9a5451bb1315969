/*
 * Prints the process's resident memory, current and peak, from /proc/self/status after Qt starts,
 * after the window shows, and after each of four clicks that generate with a count of 1000000.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <string>
#include "lcg_app.h"
static void show(const char* what) {
  std::ifstream f("/proc/self/status"); std::string l; std::string out;
  while (std::getline(f, l)) if (l.rfind("VmRSS",0)==0 || l.rfind("VmHWM",0)==0 || l.rfind("RssAnon",0)==0 || l.rfind("RssFile",0)==0) out += l.substr(0, l.size()) + "  ";
  std::printf("%-22s %s\n", what, out.c_str());
}
int main(int argc, char** argv) {
  // QApplication picks its platform while being constructed, so this must be set first; no display
  // is then needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  show("app");
  QWidget root; lcg_app::LCGApp app(&root); root.show(); QApplication::processEvents();
  show("window");
  root.findChild<QLineEdit*>("var_count")->setText("1000000");
  root.findChild<QLineEdit*>("var_lo")->setText("1");
  root.findChild<QLineEdit*>("var_hi")->setText("1000000");
  auto* g = root.findChild<QPushButton*>("generate");
  for (int i = 0; i < 4; ++i) { g->click(); root.grab(); char b[32]; std::snprintf(b, sizeof b, "click %d", i+1); show(b); }
  return 0;
}
