#include "dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace lcg_app {

void Dialogs::error(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::critical(parent, title, text);
}

void Dialogs::info(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text);
}

QString Dialogs::save_path(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
#if defined(Q_OS_WIN)
  const QString all_files = QStringLiteral("所有文件 (*.*)");
#else
  const QString all_files = QStringLiteral("所有文件 (*)");  // *.* would hide names without a dot
#endif
  dialog.setNameFilters({QStringLiteral("文本文件 (*.txt)"), all_files});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

}  // namespace lcg_app
