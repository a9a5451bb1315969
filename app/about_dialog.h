// The 关于 dialog: what a bug report needs (the product's name, its version
// and the path of the hot loops in use) and the terms of the program and of
// what it carries, with Qt's own about box.
#pragma once

#include <QDialog>
#include <QString>

namespace lcg_app {

class AboutDialog : public QDialog {
 public:
  explicit AboutDialog(QWidget* parent = nullptr);

  // The file that holds the third-party notices of this installed copy (the
  // programs' folder on Windows, the package's copyright file on Linux), or
  // empty when there is none (a build tree).
  static QString notices_file();
};

}  // namespace lcg_app
