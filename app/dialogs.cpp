#include "dialogs.h"

#include "about_dialog.h"
#include "distribution_dialog.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <shobjidl.h>
#endif

namespace lcg_app {

namespace {

// A message box sizes itself to its text and wraps only where line breaking
// allows (spaces, between Chinese characters). Past this much text, or with a
// piece that cannot be broken and is wider than the box may grow, it would
// outgrow the screen or cut the text, so the text goes into a scrolling view
// that wraps anywhere instead.
constexpr qsizetype LONG_TEXT = 1000;
constexpr qsizetype LONG_LINES = 20;
constexpr int WIDEST_PIECE = 360;  // pixels; a message box's text stays at least this wide

// Whether text has a piece between two line-break opportunities wider than WIDEST_PIECE.
bool has_unbreakable_piece(const QString& text, const QFontMetrics& fm) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  qsizetype start = 0;
  for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
    if (fm.horizontalAdvance(text.mid(start, at - start).trimmed()) > WIDEST_PIECE) return true;
    start = at;
  }
  return false;
}

bool fits_a_message_box(const QString& text) {
  return text.size() <= LONG_TEXT && text.count(QLatin1Char('\n')) < LONG_LINES &&
         !has_unbreakable_piece(text, QFontMetrics(QApplication::font("QMessageBoxLabel")));
}

void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  if (fits_a_message_box(text)) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return;
  }
  // The whole text, wrapped anywhere and scrollable, in a box that fits the
  // screen. The wrapping is visual only: selecting and copying give the text exactly.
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
  view->setWordWrapMode(QTextOption::WrapAnywhere);
  view->setPlainText(text);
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
  // As tall as the wrapped text needs, between a few lines and 360 pixels.
  const QFontMetrics fm = view->fontMetrics();
  const int per_line = std::max(1, fm.averageCharWidth() > 0 ? 520 / fm.averageCharWidth() : 60);
  qsizetype rows = 0;
  for (const auto line : QStringView(text).split(QLatin1Char('\n')))
    rows += std::max<qsizetype>(1, (line.size() + per_line - 1) / per_line);
  const int height = static_cast<int>(std::min<qsizetype>(rows, 20)) * fm.lineSpacing() + 100;
  dialog.resize(QSize(600, std::clamp(height, 160, 360)).boundedTo(room));
  dialog.exec();
}

}  // namespace

void Dialogs::error(QWidget* parent, const QString& title, const QString& text) {
  show_message(parent, QMessageBox::Critical, title, text);
}

void Dialogs::info(QWidget* parent, const QString& title, const QString& text) {
  show_message(parent, QMessageBox::Information, title, text);
}

#if defined(Q_OS_WIN)

namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p != nullptr) p->Release();
  }
};

}  // namespace

// Windows' own save dialog, called directly. Qt's QFileDialog shows this same
// dialog, but records its history and last folder in the registry
// (HKCU\Software\QtProject) when it is destroyed, and the window keeps
// nothing past its process.
QString Dialogs::save_path(QWidget* parent, const QString& start) {
  Com<IFileSaveDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog.p))))
    return QString();
  const COMDLG_FILTERSPEC types[] = {{L"文本文件 (*.txt)", L"*.txt"}, {L"所有文件 (*.*)", L"*.*"}};
  dialog.p->SetFileTypes(2, types);
  dialog.p->SetFileTypeIndex(1);
  dialog.p->SetDefaultExtension(L"txt");  // added to a name typed without one
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.p->GetOptions(&options);
  dialog.p->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
  const QFileInfo where(start);
  const std::wstring folder = QDir::toNativeSeparators(where.absolutePath()).toStdWString();
  Com<IShellItem> folder_item;
  if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&folder_item.p))))
    dialog.p->SetFolder(folder_item.p);
  dialog.p->SetFileName(where.fileName().toStdWString().c_str());
  const HWND owner = parent != nullptr ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
  if (FAILED(dialog.p->Show(owner))) return QString();  // cancelled
  Com<IShellItem> chosen;
  if (FAILED(dialog.p->GetResult(&chosen.p))) return QString();
  PWSTR path = nullptr;
  if (FAILED(chosen.p->GetDisplayName(SIGDN_FILESYSPATH, &path))) return QString();
  const QString result = QString::fromWCharArray(path);
  CoTaskMemFree(path);
  // Qt's form of the path, with forward slashes, as QFileDialog returns it:
  // what the 已保存 message shows.
  return QDir::fromNativeSeparators(result);
}

#else

namespace {

// Qt's file dialog keeps its history and last folder in QSettings, in
// ~/.config/QtProject.conf on Linux. The window keeps nothing past its
// process, so from this call on the process's settings go to an INI file in a
// temporary folder, removed with the returned object. (On Windows the window
// saves through Windows' own dialog, which keeps nothing of Qt's.)
std::unique_ptr<QTemporaryDir> keep_settings_in_process() {
  auto dir = std::make_unique<QTemporaryDir>();
  // A temporary folder that cannot be made means a temporary area that takes
  // no file: the settings then stay in memory, and writing them fails quietly.
  const QString where = dir->isValid() ? dir->path() : QDir::tempPath();
  // Qt's widgets open their settings in the native format by organisation
  // name; on Unix that is an INI file found by these paths (set for the INI
  // format too).
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, where);
    QSettings::setPath(format, QSettings::SystemScope, where);
  }
  return dir;
}

}  // namespace

QString Dialogs::save_path(QWidget* parent, const QString& start) {
  static const auto settings = keep_settings_in_process();  // from the first opening on
  QFileDialog dialog(parent);
  const QFileInfo where(start);
  dialog.setDirectory(where.absolutePath());
  dialog.selectFile(where.fileName());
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

#endif

void Dialogs::distribution(QWidget* parent, const Distribution& d) {
  DistributionDialog dialog(d, parent);
  dialog.exec();
}

void Dialogs::about(QWidget* parent) {
  AboutDialog dialog(parent);
  dialog.exec();
}

}  // namespace lcg_app
