#include "dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace lcg_app {

namespace {

// A message box sizes itself to its text; past this much text it would
// outgrow the screen, so the text goes into a scrolling view instead.
constexpr qsizetype LONG_TEXT = 1000;
constexpr qsizetype LONG_LINES = 20;
// Laying out one very long line is slow (seconds for a megabyte), so the long
// view gets lines of at most this many characters: every character stays.
constexpr qsizetype VIEW_LINE = 100;

QString break_long_lines(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / VIEW_LINE + 1);
  qsizetype column = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\n')) {
      column = 0;
    } else if (column >= VIEW_LINE && !c.isLowSurrogate()) {
      out += QLatin1Char('\n');
      column = 0;
    }
    out += c;
    ++column;
  }
  return out;
}

void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  if (text.size() <= LONG_TEXT && text.count(QLatin1Char('\n')) < LONG_LINES) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return;
  }
  // The whole text, wrapped anywhere and scrollable, in a box that fits the screen.
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("long_message"));
  dialog.setWindowTitle(title);
  auto* icon_label = new QLabel;
  const auto standard = icon == QMessageBox::Critical ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
  icon_label->setPixmap(dialog.style()->standardIcon(standard).pixmap(32, 32));
  icon_label->setAlignment(Qt::AlignTop);
  auto* view = new QPlainTextEdit;
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  view->setPlainText(break_long_lines(text));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  auto* top = new QHBoxLayout;
  top->addWidget(icon_label);
  top->addWidget(view, 1);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(top, 1);
  layout->addWidget(buttons);
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  const QSize room = screen != nullptr ? screen->availableGeometry().size() * 0.8 : QSize(640, 480);
  dialog.resize(QSize(600, 360).boundedTo(room));
  dialog.exec();
}

}  // namespace

void Dialogs::error(QWidget* parent, const QString& title, const QString& text) {
  show_message(parent, QMessageBox::Critical, title, text);
}

void Dialogs::info(QWidget* parent, const QString& title, const QString& text) {
  show_message(parent, QMessageBox::Information, title, text);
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
