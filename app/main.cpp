#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QWidget>
#include <QWindow>

#include "lcg_app.h"

namespace {

// Sets the window's icon when the window is first on screen. Reading the
// icon's PNG makes Qt load its image-format plug-ins (about 3 ms), which
// need not delay the window's first appearance.
class IconOnFirstExpose : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      watched->removeEventFilter(this);
      QApplication::setWindowIcon(QIcon(QStringLiteral(":/lcg-random.png")));
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("lcg-random"));
  lcg_app::install_chinese_translations(app);
  QWidget root;
  lcg_app::LCGApp window(&root);
  root.show();
  IconOnFirstExpose icon;
  root.windowHandle()->installEventFilter(&icon);
  return app.exec();
}
