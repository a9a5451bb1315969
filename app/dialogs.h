// Every dialog of the window goes through here, so tests can answer them.
#pragma once

#include <QString>

#include "distribution.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace lcg_app {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal error box with one button.
  virtual void error(QWidget* parent, const QString& title, const QString& text);
  // A modal information box with one button.
  virtual void info(QWidget* parent, const QString& title, const QString& text);
  // The system's save dialog (default suffix txt, text files first, then all
  // files; asks before replacing a file), opened at start: a folder and a
  // suggested file name. The chosen path, or empty when cancelled.
  virtual QString save_path(QWidget* parent, const QString& start);
  // The distribution dialog, modal.
  virtual void distribution(QWidget* parent, const Distribution& d);
  // The 关于 dialog, modal.
  virtual void about(QWidget* parent);
};

}  // namespace lcg_app
