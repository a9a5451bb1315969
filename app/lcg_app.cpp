#include "lcg_app.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTranslator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "accessibility.h"
#include "distribution.h"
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

// The usual fixed-pitch families, Windows' first; the system's own fixed
// font comes after Consolas.
const QStringList RESULT_FAMILIES = {QStringLiteral("Consolas"),        QStringLiteral("Cascadia Mono"),
                                     QStringLiteral("Lucida Console"),  QStringLiteral("Courier New"),
                                     QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                                     QStringLiteral("Liberation Mono"), QStringLiteral("Source Code Pro")};

}  // namespace

QFont fixed_pitch_font(const QStringList& families, int points) {
  // A family name may resolve to another face (Wine, say, draws a missing
  // "Courier New" with a serif one): only the face actually chosen counts.
  const auto fixed = [](const QFont& font) { return QFontInfo(font).fixedPitch(); };
  QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  system.setPointSize(points);
  for (qsizetype i = 0; i < families.size(); ++i) {
    if (QFontDatabase::hasFamily(families[i])) {
      QFont font(families[i], points);
      if (fixed(font)) return font;
    }
    if (i == 0 && fixed(system)) return system;
  }
  if (families.isEmpty() && fixed(system)) return system;
  for (const QString& family : QFontDatabase::families()) {
    if (!QFontDatabase::isFixedPitch(family)) continue;
    QFont font(family, points);
    if (fixed(font)) return font;
  }
  return system;  // no fixed-pitch face at all
}

namespace {

// The results' 11 points, larger in step with a system font enlarged beyond
// Windows' usual 9 points (a user who made the system's text bigger).
QFont result_font() {
  const double system = QApplication::font().pointSizeF();
  return fixed_pitch_font(RESULT_FAMILIES, std::max(11, static_cast<int>(std::lround(11 * system / 9))));
}

// The status line: a label in a sunken border, padded 8 pixels left and
// right and 4 above and below inside it, that shows as much of its text as
// fits and marks a cut with "…"; text() stays whole. One widget, border and
// all, so that a screen reader looking for the status bar at the window's
// bottom edge finds it there.
class StatusLine : public QLabel {
 public:
  using QLabel::QLabel;
  static constexpr QMargins PADDING{8, 4, 8, 4};
  QSize sizeHint() const override { return QLabel::sizeHint().grownBy(PADDING); }
  QSize minimumSizeHint() const override { return QLabel::minimumSizeHint().grownBy(PADDING); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().marginsRemoved(PADDING);
    painter.drawText(room, static_cast<int>(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
  }
};

// To assistive technology the status line is the window's status bar, named
// by its whole text (what NVDA+End and Orca read as the status bar); setText
// tells them of each new name, as the label has no name of its own.
class StatusLineAccessible : public QAccessibleWidget {
 public:
  explicit StatusLineAccessible(StatusLine* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);  // the description: the tooltip
  }
};

QAccessibleInterface* window_factory(const QString&, QObject* object) {
  if (auto* line = dynamic_cast<StatusLine*>(object)) return new StatusLineAccessible(line);
  // The window itself, a plain QWidget, which Qt would present as a mere
  // filler: a window, as screen readers expect of a top-level one (Qt's own
  // main windows and dialogs are).
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget != nullptr && widget->isWindow() && widget->metaObject() == &QWidget::staticMetaObject)
    return new QAccessibleWidget(widget, QAccessible::Window);
  return nullptr;
}

// The folder the save dialog first opens: the user's documents, else home.
QString first_save_dir() {
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!docs.isEmpty() && QFileInfo(docs).isDir()) return docs;
  return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

const QString SUGGESTED_FILE = QStringLiteral("随机数.txt");

}  // namespace

LCGApp::LCGApp(QWidget* root, Dialogs* dialogs)
    : QObject(root), root(root), _dialogs(dialogs) {
  if (_dialogs == nullptr) {
    _own_dialogs = std::make_unique<Dialogs>();
    _dialogs = _own_dialogs.get();
  }
  static const bool factory_installed = (QAccessible::installFactory(window_factory), true);
  (void)factory_installed;
  root->setWindowTitle(QStringLiteral("线性同余随机数生成器 LCG"));

  _main_layout = new QVBoxLayout(root);
  _main_layout->setContentsMargins(0, 0, 0, 0);
  _main_layout->setSpacing(0);

  _build_params();
  _build_result();
  _build_status();
  // 680 × 560 at least 560 × 460, where the screen has room for them.
  root->setMinimumSize(fitting_size(root, QSize(560, 460)));
  root->resize(fitting_size(root, QSize(680, 560)));

  _save_dir = first_save_dir();
  auto* save_key = new QShortcut(QKeySequence::Save, root);
  connect(save_key, &QShortcut::activated, this, [this] { _guarded(&LCGApp::on_save); });
}

// The view refers to the run's values, which go with this object.
LCGApp::~LCGApp() { txt->set_lines(ResultLines()); }

QLineEdit* LCGApp::_entry(const char* name, const QString& text, int chars, int digits) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(QString::fromLatin1(name));
  // Qt's default cap of 32767 characters would cut a long paste silently;
  // the checks report such a text whole instead.
  edit->setMaxLength(std::numeric_limits<int>::max());
  // Digits are often wider than the font's average character, so the widest
  // allowed value is measured in the widest digit.
  const QFontMetrics fm = edit->fontMetrics();
  int widest_digit = 0;
  for (char d = '0'; d <= '9'; ++d) widest_digit = std::max(widest_digit, fm.horizontalAdvance(QLatin1Char(d)));
  const int text_width = std::max(fm.averageCharWidth() * chars, widest_digit * digits);
  // Plus the frame, the line edit's own inner margins and the cursor, which
  // must fit after the last digit without scrolling the text.
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  // As QLineEdit's own size hint has it: styles add the frame from lineWidth.
  opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
  const QMargins margins = edit->textMargins();
  const QSize content(text_width + 4 + 1 + margins.left() + margins.right(), fm.height());
  edit->setFixedWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, content, edit).width());
  // Return or Enter in any entry runs Generate.
  connect(edit, &QLineEdit::returnPressed, this, [this] { _guarded(&LCGApp::on_generate); });
  return edit;
}

QLineEdit* LCGApp::_entry_of(Field field) const {
  switch (field) {
    case Field::count: return var_count;
    case Field::lo: return var_lo;
    case Field::hi: return var_hi;
    case Field::seed: return var_seed;
    case Field::none: break;
  }
  return nullptr;
}

void LCGApp::_build_params() {
  auto* group = new QGroupBox(QStringLiteral(" 参数与生成 "));
  auto* rows = new QVBoxLayout(group);
  rows->setContentsMargins(8, 8, 8, 8);
  rows->setSpacing(0);

  // Widest allowed values: a count of 7 digits, bounds of 8; the seed has no
  // bound and gets its 14 characters.
  var_count = _entry("var_count", QStringLiteral("100"), 10, 7);
  var_seed = _entry("var_seed", QStringLiteral("985965"), 14, 14);
  var_lo = _entry("var_lo", QStringLiteral("100000"), 10, 8);
  var_hi = _entry("var_hi", QStringLiteral("999999"), 10, 8);
  var_allow_dup = new QCheckBox(QStringLiteral("允许重复"));
  var_allow_dup->setObjectName(QStringLiteral("var_allow_dup"));
  // What a screen reader announces for each entry (the labels are buddies too).
  var_count->setAccessibleName(QStringLiteral("生成数量"));
  var_seed->setAccessibleName(QStringLiteral("种子(留空=真随机)"));
  var_lo->setAccessibleName(QStringLiteral("范围下界"));
  var_hi->setAccessibleName(QStringLiteral("范围上界"));
  const auto label_for = [](const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
  };

  auto* row1 = new QHBoxLayout;
  row1->setSpacing(0);
  row1->addWidget(label_for(QStringLiteral("生成数量:"), var_count));
  row1->addSpacing(4);
  row1->addWidget(var_count);
  row1->addSpacing(16);
  row1->addWidget(label_for(QStringLiteral("种子(留空=真随机):"), var_seed));
  row1->addSpacing(4);
  row1->addWidget(var_seed);
  row1->addStretch(1);

  auto* row2 = new QHBoxLayout;
  row2->setSpacing(0);
  row2->addWidget(label_for(QStringLiteral("范围:"), var_lo));
  row2->addSpacing(4);
  row2->addWidget(var_lo);
  row2->addSpacing(2);
  row2->addWidget(label_for(QStringLiteral("~"), var_hi));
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
    button->setAutoDefault(true);  // Return or Enter on the focused button presses it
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
  txt = new ResultView;
  txt->setObjectName(QStringLiteral("txt"));
  txt->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  txt->setLineWidth(1);
  txt->set_base_font(result_font());
  txt->setAccessibleName(QStringLiteral("生成结果"));

  // The run's values for spreadsheets, and their distribution: in the result
  // area's menu, and by their keys anywhere in the window.
  const struct {
    const char* name;
    QString text;
    QKeySequence key;
    void (LCGApp::*handler)();
  } commands[] = {
      {"copy_values", QStringLiteral("复制数值(每行一个)"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
       &LCGApp::on_copy_values},
      {"copy_sorted", QStringLiteral("复制数值(升序)"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
       &LCGApp::on_copy_sorted},
      {"copy_table", QStringLiteral("复制为表格(序号、数值两列)"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
       &LCGApp::on_copy_table},
      {"copy_seed", QStringLiteral("复制种子"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), &LCGApp::on_copy_seed},
      {"distribution", QStringLiteral("分布图…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
       &LCGApp::on_distribution},
      {"about", QStringLiteral("关于…"), QKeySequence(Qt::Key_F1), &LCGApp::on_about},
  };
  QList<QAction*> actions;
  for (const auto& c : commands) {
    auto* action = new QAction(c.text, root);
    action->setObjectName(QString::fromLatin1(c.name));
    action->setShortcut(c.key);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    connect(action, &QAction::triggered, this, [this, handler = c.handler] { _guarded(handler); });
    root->addAction(action);
    actions << action;
  }
  txt->set_menu_actions(actions);

  auto* frame = new QVBoxLayout;
  frame->setContentsMargins(10, 6, 10, 6);
  frame->addWidget(txt);
  _main_layout->addLayout(frame, 1);
}

void LCGApp::_build_status() {
  // Made empty: a text given to QLabel's constructor would have Qt make the
  // label's accessible object before it is a StatusLine, and keep that one.
  var_status = new StatusLine;
  var_status->setText(READY_STATUS);
  var_status->setObjectName(QStringLiteral("var_status"));
  var_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  var_status->setTextFormat(Qt::PlainText);
  var_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A long status line must not widen the window; it is elided instead.
  var_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  var_status->setToolTip(READY_STATUS);
  // 复制种子 here too, where the seed is shown.
  var_status->addAction(root->findChild<QAction*>(QStringLiteral("copy_seed")));
  var_status->setContextMenuPolicy(Qt::ActionsContextMenu);
  _main_layout->addWidget(var_status);
}

void LCGApp::_set_status(const QString& text) {
  var_status->setText(text);
  QString tip = text;
  if (!_run.repeat_seed.isEmpty()) tip += QStringLiteral("\n复现此次结果的种子: ") + _run.repeat_seed;
  var_status->setToolTip(tip);
  announce(var_status, text);
}

void LCGApp::_replace_run(Run run) {
  // The view lets go of the old values before they go.
  if (txt->lines().size() > 0) _set_text(ResultLines());
  _run = std::move(run);
  if (!_run.values.empty()) _set_text(ResultLines(&_run.values));
}

void LCGApp::_set_text(ResultLines content) {
  // The view is read-only: only this call changes what it shows.
  txt->set_lines(std::move(content));
}

void LCGApp::on_generate() {
  GenerateParams params;
  try {
    params = read_params(to_utf8(var_count->text()), to_utf8(var_lo->text()), to_utf8(var_hi->text()),
                         to_utf8(var_seed->text()), var_allow_dup->isChecked());
  } catch (const InputError& e) {
    _dialogs->error(root, QStringLiteral("输入错误"), QString::fromUtf8(e.what()));
    // Back to the entry at fault, its text selected for retyping.
    if (QLineEdit* entry = _entry_of(e.field)) {
      entry->setFocus(Qt::OtherFocusReason);
      entry->selectAll();
    }
    return;
  }
  RunResult run;
  try {
    // The values go into the last run's memory: drawing again and again
    // touches no fresh pages and holds one run's values at a time. The view
    // lets go of that memory once the seed is there.
    run = run_generation(params, &_run.values, [this] { _set_text(ResultLines()); });
  } catch (const lcg_random::EntropyError& e) {
    // Nothing of the last run has changed: its memory is taken only after
    // the seed.
    _dialogs->error(root, QStringLiteral("生成失败"),
                    QStringLiteral("无法从系统熵源取得种子:\n") + QString::fromUtf8(e.what()));
    return;
  } catch (...) {
    // Memory ran out while drawing into the last run's memory: that run is
    // gone, so nothing of it stays on show (the error follows).
    _replace_run(Run());
    _set_status(QStringLiteral("已清空"));
    throw;
  }
  Run next;
  next.values = std::move(run.last_results);
  next.repeat_seed = params.seed ? from_utf8(run.last_seed) : QString::number(run.start_state);
  next.lo = params.lo;
  next.hi = params.hi;
  next.repeats = params.allow_dup;
  _last_seed = std::move(run.last_seed);
  _replace_run(std::move(next));
  _set_status(from_utf8(run.status_text));
}

void LCGApp::on_copy() {
  if (!_has_results()) return;
  // Qt gives the text to other programs with the platform's line breaks.
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(from_utf8(last_text()));
  // A click already queued (Clear, Generate, Copy) runs here, inside Copy;
  // the count below is taken after it.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  _dialogs->info(root, QStringLiteral("已复制"),
                 QStringLiteral("已复制 %1 个数(带序号)到剪贴板").arg(_run.values.size()));
}

void LCGApp::on_save() {
  if (!_has_results()) return;
  const QString path = _dialogs->save_path(root, _save_dir + QLatin1Char('/') + SUGGESTED_FILE);
  if (path.isEmpty()) return;
  // Written through the platform's form of the path, which error texts then
  // show (C:\Users\… on Windows); the success message keeps the dialog's.
  if (const auto error = save_text_file(QDir::toNativeSeparators(path).toStdString(), last_text())) {
    _dialogs->error(root, QStringLiteral("保存失败"), from_utf8(*error));
    return;
  }
  _save_dir = QFileInfo(path).absolutePath();
  _dialogs->info(root, QStringLiteral("已保存"),
                 QStringLiteral("已保存 %1 个数(带序号)到:\n%2").arg(_run.values.size()).arg(path));
}

void LCGApp::_copy_to_clipboard(const std::string& text, const QString& what) {
  // As 复制结果: Qt hands the text on with the platform's line breaks.
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(from_utf8(text));
  _dialogs->info(root, QStringLiteral("已复制"), QStringLiteral("已复制%1到剪贴板").arg(what));
}

void LCGApp::on_copy_values() {
  if (!_has_results()) return;
  _copy_to_clipboard(values_text(_run.values), QStringLiteral(" %1 个数(仅数值)").arg(_run.values.size()));
}

void LCGApp::on_copy_sorted() {
  if (!_has_results()) return;
  _copy_to_clipboard(sorted_values_text(_run.values),
                     QStringLiteral(" %1 个数(仅数值，升序)").arg(_run.values.size()));
}

void LCGApp::on_copy_table() {
  if (!_has_results()) return;
  _copy_to_clipboard(table_text(_run.values),
                     QStringLiteral(" %1 行表格(序号、数值两列)").arg(_run.values.size()));
}

void LCGApp::on_distribution() {
  if (!_has_results()) return;
  _dialogs->distribution(root, distribution(_run.values, _run.lo, _run.hi, _run.repeats));
}

void LCGApp::on_copy_seed() {
  if (!_has_results()) return;
  _copy_to_clipboard(to_utf8(_run.repeat_seed), QStringLiteral("种子 %1 ").arg(_run.repeat_seed));
}

void LCGApp::on_about() { _dialogs->about(root); }

void LCGApp::on_clear() {
  // The seed shown last stays (it is not shown again before the next run).
  _replace_run(Run());
  _set_status(QStringLiteral("已清空"));
}

bool LCGApp::_has_results() {
  if (!_run.values.empty()) return true;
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
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  auto* translator = new QTranslator(&app);
  // The Windows build carries Qt's translation inside the program; Linux
  // takes the system's.
  if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), QStringLiteral(":/i18n")) ||
      translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);
}

}  // namespace lcg_app
