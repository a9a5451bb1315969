#include <QApplication>
#include <QIcon>
#include <QWidget>

#include "lcg_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const auto settings = lcg_app::keep_settings_in_process();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/lcg-random.png")));
  QGuiApplication::setDesktopFileName(QStringLiteral("lcg-random"));
  lcg_app::install_chinese_translations(app);
  QWidget root;
  lcg_app::LCGApp window(&root);
  root.show();
  return app.exec();
}
