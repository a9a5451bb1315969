#include "lcg_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTranslator>
#include <QVBoxLayout>
#include <exception>
#include <limits>

#include "entropy.h"
#include "params.h"
#include "run.h"
#include "save.h"

namespace lcg_app {

namespace {

const QString READY_STATUS = QStringLiteral("就绪 · 默认区间 [100000, 999999] · 每行一个(带序号)");

std::string to_utf8(const QString& s) {
  return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()),
                                           static_cast<std::size_t>(s.size())));
}

QString from_utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// "Consolas" where installed (it ships with Windows), else the system's
// fixed-pitch font, so the digits line up either way.
QFont result_font() {
  QFont font = QFontDatabase::hasFamily(QStringLiteral("Consolas"))
                   ? QFont(QStringLiteral("Consolas"))
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(11);
  return font;
}

}  // namespace

LCGApp::LCGApp(QWidget* root, Dialogs* dialogs)
    : QObject(root), root(root), _dialogs(dialogs) {
  if (_dialogs == nullptr) {
    _own_dialogs = std::make_unique<Dialogs>();
    _dialogs = _own_dialogs.get();
  }
  root->setWindowTitle(QStringLiteral("线性同余随机数生成器 LCG"));
  root->resize(680, 560);
  root->setMinimumSize(560, 460);

  _main_layout = new QVBoxLayout(root);
  _main_layout->setContentsMargins(0, 0, 0, 0);
  _main_layout->setSpacing(0);

  _build_params();
  _build_result();
  _build_status();
}

LCGApp::~LCGApp() = default;

QLineEdit* LCGApp::_entry(const char* name, const QString& text, int chars) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(QString::fromLatin1(name));
  // Qt's default cap of 32767 characters would cut a long paste silently;
  // the checks report such a text whole instead.
  edit->setMaxLength(std::numeric_limits<int>::max());
  // Width in average characters of the entry's font, plus the frame.
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  const QFontMetrics fm = edit->fontMetrics();
  const QSize content(fm.averageCharWidth() * chars + 4, fm.height());
  edit->setFixedWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, content, edit).width());
  return edit;
}

void LCGApp::_build_params() {
  auto* group = new QGroupBox(QStringLiteral(" 参数与生成 "));
  auto* rows = new QVBoxLayout(group);
  rows->setContentsMargins(8, 8, 8, 8);
  rows->setSpacing(0);

  var_count = _entry("var_count", QStringLiteral("100"), 10);
  var_seed = _entry("var_seed", QStringLiteral("985965"), 14);
  var_lo = _entry("var_lo", QStringLiteral("100000"), 10);
  var_hi = _entry("var_hi", QStringLiteral("999999"), 10);
  var_allow_dup = new QCheckBox(QStringLiteral("允许重复"));
  var_allow_dup->setObjectName(QStringLiteral("var_allow_dup"));

  auto* row1 = new QHBoxLayout;
  row1->setSpacing(0);
  row1->addWidget(new QLabel(QStringLiteral("生成数量:")));
  row1->addSpacing(4);
  row1->addWidget(var_count);
  row1->addSpacing(16);
  row1->addWidget(new QLabel(QStringLiteral("种子(留空=真随机):")));
  row1->addSpacing(4);
  row1->addWidget(var_seed);
  row1->addStretch(1);

  auto* row2 = new QHBoxLayout;
  row2->setSpacing(0);
  row2->addWidget(new QLabel(QStringLiteral("范围:")));
  row2->addSpacing(4);
  row2->addWidget(var_lo);
  row2->addSpacing(2);
  row2->addWidget(new QLabel(QStringLiteral("~")));
  row2->addSpacing(2);
  row2->addWidget(var_hi);
  row2->addSpacing(16);
  row2->addWidget(var_allow_dup);
  row2->addStretch(1);

  auto* row3 = new QHBoxLayout;
  row3->setSpacing(0);
  const struct {
    const char* name;
    QString text;
    void (LCGApp::*handler)();
  } buttons[] = {
      {"generate", QStringLiteral("生成"), &LCGApp::on_generate},
      {"copy", QStringLiteral("复制结果"), &LCGApp::on_copy},
      {"save", QStringLiteral("保存到文件"), &LCGApp::on_save},
      {"clear", QStringLiteral("清空"), &LCGApp::on_clear},
  };
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.text);
    button->setObjectName(QString::fromLatin1(b.name));
    connect(button, &QPushButton::clicked, this, [this, handler = b.handler] { _guarded(handler); });
    row3->addWidget(button);
    row3->addSpacing(8);
  }
  row3->addStretch(1);

  rows->addSpacing(2);
  rows->addLayout(row1);
  rows->addSpacing(2 + 2);
  rows->addLayout(row2);
  rows->addSpacing(2 + 6);
  rows->addLayout(row3);

  auto* outer = new QVBoxLayout;
  outer->setContentsMargins(10, 10, 10, 6);
  outer->addWidget(group);
  _main_layout->addLayout(outer);
}

void LCGApp::_build_result() {
  txt = new QPlainTextEdit;
  txt->setObjectName(QStringLiteral("txt"));
  txt->setReadOnly(true);
  txt->setLineWrapMode(QPlainTextEdit::NoWrap);
  txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txt->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  txt->setLineWidth(1);
  txt->setFont(result_font());
  txt->setUndoRedoEnabled(false);

  auto* frame = new QVBoxLayout;
  frame->setContentsMargins(10, 6, 10, 6);
  frame->addWidget(txt);
  _main_layout->addLayout(frame, 1);
}

void LCGApp::_build_status() {
  var_status = new QLabel(READY_STATUS);
  var_status->setObjectName(QStringLiteral("var_status"));
  var_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  var_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  var_status->setContentsMargins(8, 4, 8, 4);
  // A long status line must not widen the window.
  var_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  _main_layout->addWidget(var_status);
}

void LCGApp::_set_text(const QString& content) {
  // The view stays read-only: only this call changes what it shows.
  txt->setPlainText(content);
}

void LCGApp::on_generate() {
  GenerateParams params;
  try {
    params = read_params(to_utf8(var_count->text()), to_utf8(var_lo->text()), to_utf8(var_hi->text()),
                         to_utf8(var_seed->text()), var_allow_dup->isChecked());
  } catch (const InputError& e) {
    _dialogs->error(root, QStringLiteral("输入错误"), QString::fromUtf8(e.what()));
    return;
  }
  RunResult run;
  try {
    run = run_generation(params);
  } catch (const lcg_random::EntropyError& e) {
    // Nothing of the last run has changed.
    _dialogs->error(root, QStringLiteral("生成失败"),
                    QStringLiteral("无法从系统熵源取得种子:\n") + QString::fromUtf8(e.what()));
    return;
  }
  last_results = std::move(run.last_results);
  last_text = std::move(run.last_text);
  last_seed = std::move(run.last_seed);
  _set_text(from_utf8(run.display_text));
  var_status->setText(from_utf8(run.status_text));
}

void LCGApp::on_copy() {
  if (!_has_results()) return;
  // Qt gives the text to other programs with the platform's line breaks.
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(from_utf8(last_text));
  // A click already queued (Clear, Generate, Copy) runs here, inside Copy;
  // the count below is taken after it.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  _dialogs->info(root, QStringLiteral("已复制"),
                 QStringLiteral("已复制 %1 个数(带序号)到剪贴板").arg(last_results.size()));
}

void LCGApp::on_save() {
  if (!_has_results()) return;
  const QString path = _dialogs->save_path(root);
  if (path.isEmpty()) return;
  if (const auto error = save_text_file(path.toStdString(), last_text)) {
    _dialogs->error(root, QStringLiteral("保存失败"), from_utf8(*error));
    return;
  }
  _dialogs->info(root, QStringLiteral("已保存"),
                 QStringLiteral("已保存 %1 个数(带序号)到:\n%2").arg(last_results.size()).arg(path));
}

void LCGApp::on_clear() {
  _set_text(QString());
  last_results.clear();
  last_text.clear();
  var_status->setText(QStringLiteral("已清空"));
}

bool LCGApp::_has_results() {
  if (!last_results.empty()) return true;
  _dialogs->info(root, QStringLiteral("提示"), QStringLiteral("尚无生成结果"));
  return false;
}

void LCGApp::_guarded(void (LCGApp::*handler)()) {
  try {
    (this->*handler)();
  } catch (const std::exception& e) {
    _dialogs->error(root, QStringLiteral("错误"), QString::fromUtf8(e.what()));
  }
}

void install_chinese_translations(QApplication& app) {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);
}

}  // namespace lcg_app
