// The floor for the window's start: a bare Qt Widgets window of the same
// size and title, showing one label of Chinese text (so that the CJK font is
// loaded as in the real window).
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget root;
  root.setWindowTitle(QStringLiteral("线性同余随机数生成器 LCG"));
  root.resize(680, 560);
  auto* layout = new QVBoxLayout(&root);
  layout->addWidget(new QLabel(QStringLiteral("参数与生成")));
  root.show();
  return app.exec();
}
