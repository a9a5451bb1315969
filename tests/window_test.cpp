// The window driven through its real widgets on a platform without a display (Qt's offscreen
// platform on Linux, its minimal one on Windows).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFrame>
#include <QStandardPaths>
#include <QScreen>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <psapi.h>
#else
#include <unistd.h>
#endif

#include "about_dialog.h"
#include "distribution_dialog.h"
#include "entropy.h"
#include "isa.h"
#include "quote.h"
#include "lcg_app.h"

namespace {

class RecordingDialogs : public lcg_app::Dialogs {
 public:
  struct Shown {
    QString kind, title, text;
  };
  void error(QWidget*, const QString& title, const QString& text) override { shown.push_back({"error", title, text}); }
  void info(QWidget*, const QString& title, const QString& text) override { shown.push_back({"info", title, text}); }
  void distribution(QWidget*, const lcg_app::Distribution& d) override {
    shown.push_back({"distribution", "", ""});
    distributions.push_back(d);
  }
  void about(QWidget*) override { shown.push_back({"about", "", ""}); }
  QString save_path(QWidget*, const QString& start) override {
    ++save_asked;
    save_start = start;
    return next_path;
  }
  std::vector<Shown> shown;
  std::vector<lcg_app::Distribution> distributions;
  QString next_path;
  QString save_start;
  int save_asked = 0;
};

// Saves w's picture into LCG_SCREENSHOT_DIR, when set (defined below).
void screenshot(QWidget* w, const char* name);

class window_test : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_unique<QWidget>();
    app = new lcg_app::LCGApp(root.get(), &dialogs);
  }
  void TearDown() override { root.reset(); }

  template <typename T>
  T* child(const char* name) {
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QLineEdit* entry(const char* name) { return child<QLineEdit>(name); }
  void click(const char* button) { child<QPushButton>(button)->click(); }
  lcg_app::ResultView* view() { return child<lcg_app::ResultView>("txt"); }
  QString shown_text() { return view()->text(); }
  QString status() { return child<QLabel>("var_status")->text(); }
  const RecordingDialogs::Shown& last_dialog() {
    static const RecordingDialogs::Shown none{"none", "", ""};
    return dialogs.shown.empty() ? none : dialogs.shown.back();
  }

  RecordingDialogs dialogs;
  std::unique_ptr<QWidget> root;
  lcg_app::LCGApp* app = nullptr;  // owned by root
};

TEST_F(window_test, start_up_state) {
  EXPECT_EQ(root->windowTitle(), "线性同余随机数生成器 LCG");
  // The design's sizes wherever the screen's available area holds them with a
  // window frame (the offscreen screen does); on a smaller screen (Windows'
  // minimal platform under Wine) the window is no larger than that area, unless
  // its widgets need more.
  const QSize room = root->screen()->availableGeometry().size();
  const int title = root->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, root.get());
  if (room.width() >= 680 + 16 && room.height() >= 560 + title + 16) {
    EXPECT_EQ(root->size(), QSize(680, 560));
    EXPECT_EQ(root->minimumSize(), QSize(560, 460));
  } else {
    std::printf("available %dx%d: the window fits it\n", room.width(), room.height());
    const QSize least = root->minimumSizeHint();
    EXPECT_LE(root->width(), std::max(room.width(), least.width()));
    EXPECT_LE(root->height(), std::max(room.height(), least.height()));
    // No more than the design's least size, unless the widgets need more (a
    // Chinese system font on Windows is wider than the design's).
    EXPECT_LE(root->minimumWidth(), std::max(560, least.width()));
    EXPECT_LE(root->minimumHeight(), std::max(460, least.height()));
  }
  EXPECT_EQ(entry("var_count")->text(), "100");
  EXPECT_EQ(entry("var_seed")->text(), "985965");
  EXPECT_EQ(entry("var_lo")->text(), "100000");
  EXPECT_EQ(entry("var_hi")->text(), "999999");
  EXPECT_FALSE(child<QCheckBox>("var_allow_dup")->isChecked());
  EXPECT_EQ(shown_text(), "");
  EXPECT_EQ(status(), "就绪 · 默认区间 [100000, 999999] · 每行一个(带序号)");
  EXPECT_EQ(view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(app->last_results().empty());
  EXPECT_FALSE(app->last_seed().has_value());
}

TEST_F(window_test, default_run_and_typing_into_results) {
  click("generate");
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(shown_text().startsWith("1 621793\n2 214146\n3 189546\n4 425802\n5 715434\n")) << shown_text().left(80).toStdString();
  EXPECT_TRUE(status().startsWith("生成 100 个 [ 100000, 999999 ] · 去重 · 种子: 985965 · 耗时 ")) << status().toStdString();
  EXPECT_TRUE(status().endsWith(" ms · min=102068 max=996593 去重 100")) << status().toStdString();
  EXPECT_EQ(app->last_results().size(), 100u);
  EXPECT_EQ(app->last_seed(), "985965");

  root->show();
  view()->setFocus();
  QTest::keyClicks(view(), "abc");
  QTest::keyClick(view(), Qt::Key_Delete);
  EXPECT_FALSE(shown_text().contains("abc"));
}

TEST_F(window_test, input_errors_show_a_dialog_and_change_nothing) {
  click("generate");
  const QString text_before = shown_text();
  const QString status_before = status();
  const std::string last_text_before = app->last_text();

  struct Row {
    const char* count;
    const char* lo;
    const char* hi;
    const char* seed;
    QString message;
  };
  const Row rows[] = {
      {"0", "100000", "999999", "985965", "生成数量不能小于 1: 0"},
      {"  ", "100000", "999999", "985965", "生成数量不能为空"},
      {"abc", "100000", "999999", "985965", "生成数量必须是整数: 'abc'"},
      {"100", "500", "100", "985965", "范围下界(500)不能大于上界(100)"},
      {"11", "1", "10", "985965", "去重模式下数量(11)超过区间容量(10)，无法全部不重复"},
      {"100", "100000", "100000000", "985965", "范围上界不能大于 99999999: 100000000"},
      {"100", "100000", "999999", "1e5", "invalid literal for an integer in base 10: '1e5'"},
  };
  for (const auto& row : rows) {
    entry("var_count")->setText(QString::fromUtf8(row.count));
    entry("var_lo")->setText(QString::fromUtf8(row.lo));
    entry("var_hi")->setText(QString::fromUtf8(row.hi));
    entry("var_seed")->setText(QString::fromUtf8(row.seed));
    dialogs.shown.clear();
    click("generate");
    ASSERT_EQ(dialogs.shown.size(), 1u) << row.message.toStdString();
    EXPECT_EQ(last_dialog().kind, "error");
    EXPECT_EQ(last_dialog().title, "输入错误");
    EXPECT_EQ(last_dialog().text, row.message);
    EXPECT_EQ(shown_text(), text_before);
    EXPECT_EQ(status(), status_before);
    EXPECT_EQ(app->last_text(), last_text_before);
    EXPECT_EQ(entry("var_count")->text(), QString::fromUtf8(row.count));  // the text stays as typed
  }
}

TEST_F(window_test, cap_of_the_result_area) {
  entry("var_count")->setText("100001");
  entry("var_lo")->setText("1");
  entry("var_hi")->setText("200000");
  entry("var_seed")->setText("7");
  click("generate");
  const QString shown = shown_text();
  EXPECT_TRUE(shown.endsWith("\n100000 73655\n\n… (共 100001 个，仅显示前 100000 个)")) << shown.right(80).toStdString();
  EXPECT_EQ(view()->lines().size(), 100002u);
  EXPECT_EQ(app->last_results().size(), 100001u);
  EXPECT_TRUE(QString::fromStdString(app->last_text()).endsWith("\n100000 73655\n100001 10586"));
}

TEST_F(window_test, copy) {
  click("copy");
  EXPECT_EQ(last_dialog().title, "提示");
  EXPECT_EQ(last_dialog().text, "尚无生成结果");

  click("generate");
  click("copy");
  const QString clip = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(clip.startsWith("1 621793\n2 214146\n"));
  EXPECT_TRUE(clip.endsWith("\n100 996593"));  // no final line break
  EXPECT_EQ(clip.count('\n'), 99);
  EXPECT_EQ(last_dialog().kind, "info");
  EXPECT_EQ(last_dialog().title, "已复制");
  EXPECT_EQ(last_dialog().text, "已复制 100 个数(带序号)到剪贴板");
}

TEST_F(window_test, copies_for_spreadsheets_carry_every_value) {
  // A run past the display cap; each text against one built here from the
  // run's values. Keys anywhere in the window, the status line untouched.
  entry("var_count")->setText("100001");
  entry("var_lo")->setText("1");
  entry("var_hi")->setText("200000");
  child<QCheckBox>("var_allow_dup")->setChecked(true);
  click("generate");
  ASSERT_EQ(app->last_results().size(), 100001u);
  const QString status_after_run = status();
  QStringList values, table;
  for (std::size_t i = 0; i < app->last_results().size(); ++i) {
    values << QString::number(app->last_results()[i]);
    table << QString::number(i + 1) + QLatin1Char('\t') + QString::number(app->last_results()[i]);
  }
  std::vector<std::int64_t> ascending = app->last_results();
  std::stable_sort(ascending.begin(), ascending.end());
  QStringList sorted;
  for (const std::int64_t v : ascending) sorted << QString::number(v);
  const struct {
    Qt::Key key;
    QString text;
    QString confirmation;
  } copies[] = {
      {Qt::Key_C, values.join('\n'), "已复制 100001 个数(仅数值)到剪贴板"},
      {Qt::Key_A, sorted.join('\n'), "已复制 100001 个数(仅数值，升序)到剪贴板"},
      {Qt::Key_T, table.join('\n'), "已复制 100001 行表格(序号、数值两列)到剪贴板"},
  };
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  for (const auto& c : copies) {
    for (QWidget* focus : {static_cast<QWidget*>(view()), static_cast<QWidget*>(entry("var_count"))}) {
      QGuiApplication::clipboard()->clear();
      focus->setFocus();
      QTest::keyClick(focus, c.key, Qt::ControlModifier | Qt::ShiftModifier);
      EXPECT_TRUE(QGuiApplication::clipboard()->text() == c.text) << c.confirmation.toStdString();
      EXPECT_EQ(last_dialog().title, "已复制");
      EXPECT_EQ(last_dialog().text, c.confirmation);
      EXPECT_EQ(status(), status_after_run);
    }
  }
  // After Clear, as 复制结果: the hint, and the clipboard as it was.
  click("clear");
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  for (const char* name : {"copy_values", "copy_sorted", "copy_table", "distribution"}) {
    dialogs.shown.clear();
    root->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    EXPECT_EQ(last_dialog().title, "提示") << name;
    EXPECT_EQ(last_dialog().text, "尚无生成结果") << name;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << name;
  }
  EXPECT_TRUE(dialogs.distributions.empty());
}

TEST_F(window_test, context_menu_lists_the_commands_with_their_keys) {
  click("generate");
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  QStringList items;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* a : menu->actions())
      items << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('|') + a->shortcut().toString());
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), view()->viewport()->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(view()->viewport(), &event);
  EXPECT_EQ(items.join(QLatin1Char('\n')),
            "复制|Ctrl+C\n全选|Ctrl+A\n-\n"
            "复制数值(每行一个)|Ctrl+Shift+C\n复制数值(升序)|Ctrl+Shift+A\n"
            "复制为表格(序号、数值两列)|Ctrl+Shift+T\n复制种子|Ctrl+Shift+E\n分布图…|Ctrl+Shift+D\n关于…|F1\n-\n"
            "放大|Ctrl++\n缩小|Ctrl+-\n原始大小|Ctrl+0");
}

// The distance between the first inked rows of the first two painted lines
// (within the frame that a focused view draws along its edges).
int painted_line_height(lcg_app::ResultView* v) {
  const QImage image = v->viewport()->grab().toImage();
  const QRgb background = v->palette().color(QPalette::Base).rgb();
  const int edge = static_cast<int>(std::ceil(3 * image.devicePixelRatio()));
  std::vector<bool> ink(static_cast<std::size_t>(image.height()));
  for (int y = edge; y < image.height() - edge; ++y)
    for (int x = edge; x < image.width() / 2 && !ink[static_cast<std::size_t>(y)]; ++x)
      ink[static_cast<std::size_t>(y)] = image.pixel(x, y) != background;
  int first = -1, second = -1;
  for (int y = 1; y < image.height(); ++y) {
    if (ink[static_cast<std::size_t>(y)] && !ink[static_cast<std::size_t>(y - 1)]) {
      (first < 0 ? first : second) = y;
      if (second >= 0) break;
    }
  }
  return second < 0 ? -1 : static_cast<int>(std::lround((second - first) / image.devicePixelRatio()));
}

TEST_F(window_test, zoom_of_the_result_area) {
  click("generate");
  // The design's size, whatever the screen: at 400 % two lines must fit in the
  // view to measure the painted line height.
  root->resize(680, 560);
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  lcg_app::ResultView* v = view();
  v->setFocus();
  const QFont base = v->font();
  const double points = base.pointSizeF();
  ASSERT_GT(points, 0);
  // Off the caret line, which a focused view frames.
  v->verticalScrollBar()->setValue(40);
  EXPECT_EQ(painted_line_height(v), v->line_height());
  const int base_height = v->line_height();

  // Keys step up to 400 % and stop; the lines, their painting and the scroll
  // range follow; the top line stays.
  const int steps_up[] = {110, 125, 150, 175, 200, 250, 300, 400, 400};
  for (const int want : steps_up) {
    QTest::keyClick(v, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(v->zoom(), want);
  }
  EXPECT_DOUBLE_EQ(v->font().pointSizeF(), points * 4);
  EXPECT_GE(v->line_height(), 3 * base_height);
  EXPECT_EQ(painted_line_height(v), v->line_height());
  EXPECT_EQ(v->verticalScrollBar()->value(), 40);
  EXPECT_EQ(v->verticalScrollBar()->pageStep(), std::max(1, (v->viewport()->height() - 4) / v->line_height()));

  QTest::keyClick(v, Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(v->zoom(), 100);
  EXPECT_EQ(v->font(), base);  // the base font itself
  EXPECT_EQ(v->line_height(), base_height);

  // Ctrl+= as Ctrl++, Ctrl+- down to 50 %, the wheel with Ctrl a step a notch.
  QTest::keyClick(v, Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(v->zoom(), 110);
  for (int i = 0; i < 10; ++i) QTest::keyClick(v, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(v->zoom(), 50);
  EXPECT_DOUBLE_EQ(v->font().pointSizeF(), points / 2);
  EXPECT_EQ(painted_line_height(v), v->line_height());
  const QPoint at = v->viewport()->rect().center();
  const auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
    QWheelEvent e(at, v->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->viewport(), &e);
  };
  wheel(240, Qt::ControlModifier);
  EXPECT_EQ(v->zoom(), 75);
  wheel(60, Qt::ControlModifier);  // half a notch: nothing yet
  EXPECT_EQ(v->zoom(), 75);
  wheel(60, Qt::ControlModifier);
  EXPECT_EQ(v->zoom(), 80);
  const int top = v->verticalScrollBar()->value();
  wheel(-120, Qt::NoModifier);  // without Ctrl the wheel scrolls (down)
  EXPECT_EQ(v->zoom(), 80);
  EXPECT_GT(v->verticalScrollBar()->value(), top);
}

TEST_F(window_test, zooming_out_scrolled_right_keeps_the_place) {
  // The note of a capped run is the widest line.
  entry("var_count")->setText("100001");
  entry("var_lo")->setText("1");
  entry("var_hi")->setText("200000");
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  click("generate");
  lcg_app::ResultView* v = view();
  QScrollBar* h = v->horizontalScrollBar();
  for (const int zoom : {400, 300}) {
    v->set_zoom(zoom);
    ASSERT_GT(h->maximum(), 0);
    h->setValue(h->maximum() * 3 / 4);
    const int before = h->value();
    v->zoom_out();
    const double ratio = static_cast<double>(v->zoom()) / zoom;
    // The same share of the text to the left as before, where the range allows.
    EXPECT_EQ(h->value(), std::min(h->maximum(), static_cast<int>(std::lround(before * ratio)))) << zoom;
  }
}

TEST_F(window_test, distribution_of_the_last_run) {
  entry("var_count")->setText("1000");
  entry("var_lo")->setText("1");
  entry("var_hi")->setText("100");
  child<QCheckBox>("var_allow_dup")->setChecked(true);
  click("generate");
  // Fields changed after the run do not change its distribution.
  entry("var_hi")->setText("5000");
  child<QCheckBox>("var_allow_dup")->setChecked(false);
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  QTest::keyClick(entry("var_count"), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(dialogs.distributions.size(), 1u);
  const lcg_app::Distribution& d = dialogs.distributions[0];
  EXPECT_EQ(d.lo, 1);
  EXPECT_EQ(d.hi, 100);
  EXPECT_TRUE(d.repeats);
  EXPECT_EQ(d.values, 1000);
  EXPECT_EQ(d.bins.size(), 50u);
  std::int64_t total = 0;
  for (const auto& b : d.bins) total += b.count;
  EXPECT_EQ(total, 1000);
}

TEST(distribution_dialog_test, bars_stand_where_the_counts_say) {
  // Values only in the first and the last of ten bins: bars there, and none
  // over the bins between; the expected line crosses every bin.
  std::vector<std::int64_t> values(30, 3);
  for (int i = 0; i < 20; ++i) values.push_back(100);
  lcg_app::DistributionDialog dialog(lcg_app::distribution(values, 1, 100, true));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  lcg_app::HistogramChart* chart = dialog.chart();
  ASSERT_EQ(chart->distribution().bins.size(), 10u);
  const QImage image = chart->picture();
  const qreal ratio = image.devicePixelRatio();
  const auto pixel = [&](QPointF p) { return QColor(image.pixel((p * ratio).toPoint())); };
  const QColor bar(70, 130, 180);
  EXPECT_EQ(pixel(chart->bar_rect(0).center()), bar);
  EXPECT_EQ(pixel(chart->bar_rect(9).center()), bar);
  EXPECT_GT(chart->bar_rect(0).height(), chart->bar_rect(9).height() * 1.4);  // 30 against 20
  const QRectF plot = chart->plot_rect();
  // The bars split the plot's width by the bins' integers: the first starts
  // at its left edge, the last ends (but for the gap) at its right.
  EXPECT_DOUBLE_EQ(chart->bar_rect(0).left(), plot.left());
  EXPECT_NEAR(chart->bar_rect(9).right(), plot.right(), 1.01);
  EXPECT_NEAR(chart->bar_rect(5).left(), plot.left() + plot.width() / 2, 0.01);
  for (std::size_t i = 1; i < 9; ++i) {
    EXPECT_EQ(chart->bar_rect(i).height(), 0) << i;
    const QRectF column(chart->bar_rect(i).left(), plot.top(), chart->bar_rect(i).width(), plot.height());
    EXPECT_NE(pixel(QPointF(column.center().x(), plot.bottom() - 3)), bar) << i;
  }
  EXPECT_EQ(dialog.summary()->text().toStdString(),
            lcg_app::distribution_summary(chart->distribution()));

  // 复制图片: the picture, at the screen's pixel density.
  QGuiApplication::clipboard()->clear();
  dialog.findChild<QPushButton*>(QStringLiteral("copy_picture"))->click();
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), (QSizeF(chart->size()) * chart->devicePixelRatioF()).toSize());
  EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("copied"))->text(), "已复制图片到剪贴板");
}

TEST(distribution_dialog_test, a_table_tells_what_the_picture_shows_and_return_closes) {
  std::vector<std::int64_t> values;
  for (int i = 0; i < 250; ++i) values.push_back(1 + (i * 7919) % 2451);
  lcg_app::DistributionDialog dialog(lcg_app::distribution(values, 1, 2451, true));
  const lcg_app::Distribution& d = dialog.chart()->distribution();
  QTableWidget* table = dialog.table();
  ASSERT_EQ(table->rowCount(), static_cast<int>(d.bins.size()));
  ASSERT_EQ(table->columnCount(), 4);
  QStringList headers;
  for (int c = 0; c < 4; ++c) headers << table->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers.join(','), "组,区间,实际个数,期望个数");
  for (int r = 0; r < table->rowCount(); ++r) {
    const lcg_app::Bin& b = d.bins[static_cast<std::size_t>(r)];
    EXPECT_EQ(table->item(r, 0)->text(), QString::number(r + 1));
    EXPECT_EQ(table->item(r, 1)->text(), QStringLiteral("[%1, %2]").arg(b.first).arg(b.last));
    EXPECT_EQ(table->item(r, 2)->text(), QString::number(b.count));
    EXPECT_EQ(table->item(r, 3)->text(), QString::number(b.expected, 'f', 2));
  }
  EXPECT_EQ(table->item(0, 1)->text(), "[1, 50]");  // 49 bins of 50 or 51 integers
  // The chart's description is its title line; the summary takes the keyboard.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.chart())->text(QAccessible::Description),
            dialog.chart()->title());
  EXPECT_TRUE(dialog.chart()->title().startsWith("250 个数在 [1, 2451] 中的分布 · 49 组，每组 50 或 51 个整数"));
  EXPECT_TRUE(dialog.summary()->textInteractionFlags() & Qt::TextSelectableByKeyboard);

  // Tab reaches the table; Return closes the dialog, from 复制图片 too,
  // without copying.
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_NE(table->focusPolicy() & Qt::TabFocus, 0);
  auto* copy = dialog.findChild<QPushButton*>(QStringLiteral("copy_picture"));
  copy->setFocus();
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::keyClick(copy, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST(distribution_dialog_test, the_chart_follows_the_palette_at_three_to_one) {
  std::vector<std::int64_t> values(30, 3);
  for (int i = 0; i < 20; ++i) values.push_back(100);
  QPalette high_contrast;  // as Windows' high-contrast black
  high_contrast.setColor(QPalette::Window, Qt::black);
  high_contrast.setColor(QPalette::WindowText, Qt::white);
  high_contrast.setColor(QPalette::Base, Qt::black);
  high_contrast.setColor(QPalette::Text, Qt::white);
  high_contrast.setColor(QPalette::Button, Qt::black);
  high_contrast.setColor(QPalette::ButtonText, Qt::white);
  high_contrast.setColor(QPalette::Highlight, QColor(26, 235, 255));
  high_contrast.setColor(QPalette::HighlightedText, Qt::black);
  high_contrast.setColor(QPalette::Mid, QColor(128, 128, 128));
  QPalette dark = high_contrast;  // a dark theme whose highlight is dim against its base
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(220, 220, 220));
  dark.setColor(QPalette::Highlight, QColor(0, 60, 120));
  dark.setColor(QPalette::Mid, QColor(50, 50, 50));
  QPalette light;  // a light one with a pale highlight
  light.setColor(QPalette::Base, Qt::white);
  light.setColor(QPalette::Text, Qt::black);
  light.setColor(QPalette::Highlight, QColor(200, 220, 255));
  light.setColor(QPalette::Mid, QColor(225, 225, 225));
  const struct {
    const char* name;
    QPalette palette;
  } palettes[] = {{"application", QApplication::palette()}, {"high contrast", high_contrast}, {"dark", dark}, {"light", light}};
  for (const auto& p : palettes) {
    lcg_app::DistributionDialog dialog(lcg_app::distribution(values, 1, 100, true));
    dialog.setPalette(p.palette);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    lcg_app::HistogramChart* chart = dialog.chart();
    const lcg_app::ChartColours c = chart->screen_colours();
    EXPECT_EQ(c.background, p.palette.color(QPalette::Base)) << p.name;
    EXPECT_EQ(c.ink, p.palette.color(QPalette::Text)) << p.name;
    for (const QColor& graphic : {c.bars, c.expected, c.grid, c.ink})
      EXPECT_GE(lcg_app::contrast(graphic, c.background), 3.0) << p.name << " " << graphic.name().toStdString();
    // Painted so on screen.
    const QImage image = chart->grab().toImage();
    const auto pixel = [&](QPointF at) { return QColor(image.pixel((at * image.devicePixelRatio()).toPoint())); };
    EXPECT_EQ(pixel(QPointF(2, 2)), c.background) << p.name;
    EXPECT_EQ(pixel(chart->bar_rect(0).center()), c.bars) << p.name;
    if (std::string(p.name) == "high contrast") {
      screenshot(&dialog, "distribution-high-contrast");
      QWidget root;  // and the window, which follows the palette as Qt's widgets do
      root.setPalette(p.palette);
      lcg_app::LCGApp app(&root);
      root.show();
      root.findChild<QPushButton*>("generate")->click();
      screenshot(&root, "window-high-contrast");
    }
    // The copied picture stays black on white.
    const QImage picture = chart->picture();
    EXPECT_EQ(QColor(picture.pixel(2, 2)), QColor(Qt::white)) << p.name;
  }
  const lcg_app::ChartColours paper = lcg_app::HistogramChart::picture_colours();
  for (const QColor& graphic : {paper.bars, paper.expected, paper.grid, paper.ink})
    EXPECT_GE(lcg_app::contrast(graphic, paper.background), 3.0) << graphic.name().toStdString();
}

TEST_F(window_test, a_queued_click_runs_inside_copy) {
  click("generate");
  // A click on Clear that is already waiting when Copy runs.
  QMetaObject::invokeMethod(child<QPushButton>("clear"), &QPushButton::click, Qt::QueuedConnection);
  click("copy");
  EXPECT_EQ(last_dialog().text, "已复制 0 个数(带序号)到剪贴板");
  EXPECT_EQ(status(), "已清空");
  EXPECT_EQ(shown_text(), "");
  EXPECT_EQ(QGuiApplication::clipboard()->text().count('\n'), 99);  // the clipboard keeps the copy
}

TEST_F(window_test, clear) {
  click("generate");
  entry("var_count")->setText("5");
  click("clear");
  EXPECT_EQ(shown_text(), "");
  EXPECT_EQ(status(), "已清空");
  EXPECT_TRUE(app->last_results().empty());
  EXPECT_EQ(app->last_text(), "");
  EXPECT_EQ(entry("var_count")->text(), "5");
  click("save");
  EXPECT_EQ(last_dialog().text, "尚无生成结果");
  EXPECT_EQ(dialogs.save_asked, 0);
  click("generate");
  EXPECT_TRUE(shown_text().startsWith("1 621793\n"));
  EXPECT_EQ(app->last_results().size(), 5u);
}

TEST_F(window_test, save) {
  QTemporaryDir dir;
  click("save");
  EXPECT_EQ(last_dialog().text, "尚无生成结果");
  EXPECT_EQ(dialogs.save_asked, 0);

  click("generate");
  dialogs.shown.clear();
  dialogs.next_path = dir.filePath("结果.txt");
  click("save");
  QFile file(dialogs.next_path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
#if defined(_WIN32)
  const QByteArray line_end = "\r\n";
#else
  const QByteArray line_end = "\n";
#endif
  EXPECT_EQ(bytes, QByteArray::fromStdString(app->last_text() + "\n").replace("\n", line_end));
  EXPECT_TRUE(bytes.startsWith("1 621793" + line_end));
  EXPECT_EQ(bytes.count(line_end), 100);
  EXPECT_EQ(last_dialog().title, "已保存");
  EXPECT_EQ(last_dialog().text, "已保存 100 个数(带序号)到:\n" + dialogs.next_path);

  // Cancelled: nothing shown, nothing written.
  dialogs.shown.clear();
  dialogs.next_path.clear();
  click("save");
  EXPECT_TRUE(dialogs.shown.empty());

  // The system's error number and text, and the path when opening failed.
  struct Row {
    QString path;
    QString starts, ends;
  };
#if defined(_WIN32)
  const auto quoted = [](const QString& path) {
    return QString::fromStdString(lcg_random::quote_text(path.toStdString()));
  };
  const Row rows[] = {
      // The path in Windows' form, quoted as every path in a message is.
      {dir.filePath("missing/a.txt"), "[WinError 3] ", ": " + quoted(QDir::toNativeSeparators(dir.filePath("missing/a.txt")))},
      {dir.path(), "[WinError 5] ", ": " + quoted(QDir::toNativeSeparators(dir.path()))},
  };
#else
  const Row rows[] = {
      {dir.filePath("missing/a.txt"), "[Errno 2] No such file or directory: '", dir.filePath("missing/a.txt") + "'"},
      {dir.path(), "[Errno 21] Is a directory: '", dir.path() + "'"},
      {"/dev/full", "[Errno 28] No space left on device", ""},
  };
#endif
  for (const auto& row : rows) {
    dialogs.shown.clear();
    dialogs.next_path = row.path;
    click("save");
    ASSERT_EQ(dialogs.shown.size(), 1u) << row.path.toStdString();  // no success dialog after a failure
    EXPECT_EQ(last_dialog().title, "保存失败");
    const QString& text = last_dialog().text;
    EXPECT_TRUE(text.startsWith(row.starts) && text.endsWith(row.ends) &&
                text.size() >= row.starts.size() + row.ends.size())
        << text.toStdString();
  }
  EXPECT_EQ(app->last_results().size(), 100u);
}

TEST_F(window_test, result_view_selects_copies_and_scrolls) {
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  click("generate");  // 1 621793, 2 214146, ...
  lcg_app::ResultView* v = view();
  QWidget* port = v->viewport();
  const QFontMetrics fm = v->fontMetrics();
  const int lh = fm.lineSpacing();
  const int cw = fm.horizontalAdvance(QLatin1Char('0'));
  const auto at = [&](int line, int col) { return QPoint(4 + col * cw, 4 + line * lh + lh / 2); };

  // Press and drag: from line 0 column 2 to line 1 column 3.
  QTest::mousePress(port, Qt::LeftButton, {}, at(0, 2));
  QMouseEvent move(QEvent::MouseMove, at(1, 3), port->mapToGlobal(at(1, 3)), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(port, &move);
  QTest::mouseRelease(port, Qt::LeftButton, {}, at(1, 3));
  EXPECT_EQ(v->selected_text(), "621793\n2 2");
  // Shift+click extends from the same anchor.
  QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, at(2, 1));
  EXPECT_EQ(v->selected_text(), "621793\n2 214146\n3");
  // Double-click selects a number, a third click the line.
  QTest::mouseDClick(port, Qt::LeftButton, {}, at(3, 4));
  EXPECT_EQ(v->selected_text(), "425802");
  QTest::mousePress(port, Qt::LeftButton, {}, at(3, 4));
  QTest::mouseRelease(port, Qt::LeftButton, {}, at(3, 4));
  EXPECT_EQ(v->selected_text(), "4 425802");
  v->setFocus();
  QTest::keySequence(v, QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "4 425802");
  // Ctrl+A, Ctrl+C: exactly the text shown.
  QTest::keySequence(v, QKeySequence::SelectAll);
  QTest::keySequence(v, QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(app->last_text()));

  // Shift and the caret keys select whole lines from the caret line.
  QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(v, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(v, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(v->selected_text(), "1 621793\n2 214146\n");
  QTest::keyClick(v, Qt::Key_Down);
  EXPECT_EQ(v->selected_text(), "");
}

TEST_F(window_test, result_view_of_a_capped_run) {
  entry("var_count")->setText("100001");
  entry("var_lo")->setText("1");
  entry("var_hi")->setText("99999999");
  root->show();
  click("generate");
  lcg_app::ResultView* v = view();
  ASSERT_EQ(v->lines().size(), 100002u);
  // Selecting and copying the whole display gives exactly what it shows.
  v->select_all();
  EXPECT_EQ(v->selected_text(), v->text());
  EXPECT_TRUE(v->text().endsWith("\n\n… (共 100001 个，仅显示前 100000 个)"));
  // The horizontal range reaches the end of the longest line.
  const QFontMetrics fm = v->fontMetrics();
  const int longest = std::max(fm.horizontalAdvance(QString(15, QLatin1Char('0'))),
                               fm.horizontalAdvance(QStringLiteral("… (共 100001 个，仅显示前 100000 个)")));
  EXPECT_EQ(v->horizontalScrollBar()->maximum() + v->viewport()->width() - 8, std::max(longest, v->viewport()->width() - 8));
}

TEST_F(window_test, keyboard_use) {
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  // Return in an entry runs Generate.
  QTest::keyClick(entry("var_lo"), Qt::Key_Return);
  EXPECT_EQ(app->last_results().size(), 100u);
  click("clear");
  QTest::keyClick(entry("var_seed"), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(app->last_results().size(), 100u);
  // Return on a focused button presses that button.
  QTest::keyClick(child<QPushButton>("clear"), Qt::Key_Return);
  EXPECT_TRUE(app->last_results().empty());
  QTest::keyClick(child<QPushButton>("generate"), Qt::Key_Return);
  EXPECT_EQ(app->last_results().size(), 100u);
  // Ctrl+S saves, as the button does.
  QTemporaryDir dir;
  dialogs.next_path = dir.filePath("k.txt");
  QTest::keySequence(root.get(), QKeySequence::Save);
  EXPECT_EQ(dialogs.save_asked, 1);
  EXPECT_TRUE(QFile::exists(dialogs.next_path));
}

TEST_F(window_test, an_input_error_returns_to_its_entry) {
  struct Row {
    const char* entry;
    const char* text;
  };
  const Row rows[] = {{"var_count", "abc"}, {"var_lo", "0"}, {"var_hi", "x"}, {"var_seed", "1e5"}};
  for (const auto& row : rows) {
    entry(row.entry)->setText(QString::fromLatin1(row.text));
    child<QPushButton>("generate")->setFocus();
    click("generate");
    EXPECT_EQ(root->focusWidget(), entry(row.entry)) << row.entry;
    EXPECT_EQ(entry(row.entry)->selectedText(), QString::fromLatin1(row.text)) << row.entry;
    entry(row.entry)->setText(QString::fromLatin1(row.entry) == "var_seed" ? "985965" : "1");
  }
  entry("var_count")->setText("11");
  entry("var_lo")->setText("1");
  entry("var_hi")->setText("10");
  click("generate");  // over capacity: the count is to change
  EXPECT_EQ(root->focusWidget(), entry("var_count"));
}

TEST_F(window_test, accessible_names) {
  const auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
  EXPECT_EQ(name(entry("var_count")), "生成数量");
  EXPECT_EQ(name(entry("var_seed")), "种子(留空=真随机)");
  EXPECT_EQ(name(entry("var_lo")), "范围下界");
  EXPECT_EQ(name(entry("var_hi")), "范围上界");
  EXPECT_EQ(name(child<QCheckBox>("var_allow_dup")), "允许重复");
  EXPECT_EQ(name(view()), "生成结果");
}

// The line at offset as assistive technology reads it, without its line feed.
QString line_at(QAccessibleTextInterface* text, int offset) {
  int start = 0, end = 0;
  QString line = text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
  if (line.endsWith(QLatin1Char('\n'))) line.chop(1);
  return line;
}

TEST_F(window_test, screen_readers_read_every_line_at_the_caret) {
  // A run past the display cap: 100000 numbered lines, an empty one, the note.
  entry("var_count")->setText("100001");
  entry("var_lo")->setText("1");
  entry("var_hi")->setText("200000");
  entry("var_seed")->setText("7");
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  click("generate");
  lcg_app::ResultView* v = view();
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(v);
  ASSERT_EQ(iface->role(), QAccessible::EditableText);
  EXPECT_TRUE(iface->state().readOnly);
  EXPECT_TRUE(iface->state().multiLine);
  QAccessibleTextInterface* text = iface->textInterface();
  ASSERT_NE(text, nullptr);
  const auto& values = app->last_results();
  const auto numbered = [&](std::size_t i) { return QStringLiteral("%1 %2").arg(i + 1).arg(values[i]); };
  const int page = v->verticalScrollBar()->pageStep();
  ASSERT_GT(page, 1);
  v->setFocus();
  struct Step {
    const char* keys;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString line;
  };
  const Step steps[] = {
      {"none", Qt::Key_unknown, {}, numbered(0)},
      {"Down", Qt::Key_Down, {}, numbered(1)},
      {"Up", Qt::Key_Up, {}, numbered(0)},
      {"Up at the top", Qt::Key_Up, {}, numbered(0)},
      {"PgDn", Qt::Key_PageDown, {}, numbered(static_cast<std::size_t>(page))},
      {"PgUp", Qt::Key_PageUp, {}, numbered(0)},
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, "… (共 100001 个，仅显示前 100000 个)"},
      {"Up", Qt::Key_Up, {}, ""},
      {"Up", Qt::Key_Up, {}, "100000 73655"},
      {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, numbered(0)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    if (step.key != Qt::Key_unknown) QTest::keyClick(v, step.key, step.mods);
    EXPECT_EQ(line_at(text, text->cursorPosition()).toStdString(), step.line.toStdString());
    // The view follows the caret.
    EXPECT_GE(v->caret_line(), v->verticalScrollBar()->value());
    EXPECT_LT(v->caret_line(), v->verticalScrollBar()->value() + page);
  }
  // The first line of the default seed's run, and its other values.
  entry("var_count")->setText("100");
  entry("var_lo")->setText("100000");
  entry("var_hi")->setText("999999");
  entry("var_seed")->setText("985965");
  click("generate");
  EXPECT_EQ(line_at(text, text->cursorPosition()), "1 621793");
  QTest::keyClick(v, Qt::Key_Down);
  EXPECT_EQ(line_at(text, text->cursorPosition()), "2 214146");

  // The text over all lines agrees with the whole text, piece by piece, and
  // whole after each run.
  for (const char* count : {"7", "100"}) {
    entry("var_count")->setText(QString::fromLatin1(count));
    click("generate");
    EXPECT_EQ(text->text(0, text->characterCount()), v->text()) << count;
  }
  const QString whole = v->text();
  EXPECT_EQ(text->characterCount(), whole.size());
  for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 9}, {5, 40}, {700, 1200}, {whole.size() - 12, whole.size()}})
    EXPECT_EQ(text->text(from, to), whole.mid(from, to - from)) << from << ".." << to;
  int start = 0, end = 0;
  EXPECT_EQ(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end), "2 214146\n");
  EXPECT_EQ(start, 9);
  EXPECT_EQ(text->textBeforeOffset(12, QAccessible::LineBoundary, &start, &end), "1 621793\n");
  EXPECT_EQ(text->textAtOffset(11, QAccessible::WordBoundary, &start, &end), "214146");
  EXPECT_EQ(start, 11);

  // A selection by keys.
  EXPECT_EQ(text->selectionCount(), 0);
  QTest::keyClick(v, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(text->selectionCount(), 1);
  text->selection(0, &start, &end);
  EXPECT_EQ(text->text(start, end), "1 621793\n");
}

TEST_F(window_test, the_status_line_is_a_status_bar_named_by_its_text) {
  auto* line = child<QLabel>("var_status");
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(line);
  EXPECT_EQ(iface->role(), QAccessible::StatusBar);
  EXPECT_EQ(iface->text(QAccessible::Name), status());
  const struct {
    const char* button;
    const char* starts;
  } steps[] = {{"generate", "生成 100 个 [ 100000, 999999 ]"}, {"clear", "已清空"}, {"generate", "生成 100 个"}};
  for (const auto& step : steps) {
    click(step.button);
    EXPECT_TRUE(iface->text(QAccessible::Name).startsWith(QString::fromUtf8(step.starts))) << step.button;
    EXPECT_EQ(iface->text(QAccessible::Name), status());
  }
}

TEST_F(window_test, status_bar_padding_tooltip_and_seed) {
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  auto* label = child<QLabel>("var_status");
  // The padding lies inside the sunken border.
  EXPECT_EQ(label->frameShape(), QFrame::Panel);
  EXPECT_EQ(label->frameShadow(), QFrame::Sunken);
  EXPECT_GE(label->height(), 2 * label->frameWidth() + 4 + label->fontMetrics().height() + 4);
  EXPECT_EQ(label->geometry().bottom(), root->rect().bottom());  // at the window's bottom edge

  // A run seeded from entropy can be repeated from the seed that the tooltip
  // names and the context menu copies.
  entry("var_seed")->setText("");
  click("generate");
  const std::string first = app->last_text();
  ASSERT_EQ(label->actions().size(), 1);
  QAction* copy_seed = label->actions().front();
  EXPECT_EQ(copy_seed->text(), "复制种子");
  copy_seed->trigger();
  const QString seed = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(label->toolTip().startsWith(status() + "\n复现此次结果的种子: " + seed)) << label->toolTip().toStdString();
  EXPECT_TRUE(status().contains("种子: 系统熵真随机"));
  EXPECT_EQ(last_dialog().title, "已复制");
  EXPECT_EQ(last_dialog().text, "已复制种子 " + seed + " 到剪贴板");
  entry("var_seed")->setText(seed);
  click("generate");
  EXPECT_EQ(app->last_text(), first);
  EXPECT_EQ(label->toolTip(), status() + "\n复现此次结果的种子: " + seed);

  // Its key works from the result area and the entries alike.
  for (QWidget* focus : {static_cast<QWidget*>(view()), static_cast<QWidget*>(entry("var_count"))}) {
    QGuiApplication::clipboard()->clear();
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), seed);
  }
  // A run that is gone offers no seed: not after 清空, nor after a run
  // that failed while drawing.
  click("clear");
  EXPECT_EQ(label->toolTip(), "已清空");
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  copy_seed->trigger();
  EXPECT_EQ(last_dialog().text, "尚无生成结果");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST(window_font_test, entries_fit_their_widest_values_and_the_window_is_laid_out) {
  // In the platform's own font (on Windows its UI font, at whatever scaling
  // the screen has), and in DejaVu Sans 9, the X11 default, where digits are
  // wider than the average character.
  const QFont before = QApplication::font();
  for (const QFont& font : {before, QFont(QStringLiteral("DejaVu Sans"), 9)}) {
    QApplication::setFont(font);
    QWidget root;
    lcg_app::LCGApp app(&root);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    const std::string name = font.family().toStdString() + " " + std::to_string(font.pointSize());
    std::printf("%s: device pixel ratio %.2f\n", name.c_str(), root.devicePixelRatioF());
    struct Row {
      const char* entry;
      int digits;
    };
    for (const Row& row : {Row{"var_count", 7}, Row{"var_lo", 8}, Row{"var_hi", 8}, Row{"var_seed", 14}}) {
      auto* e = root.findChild<QLineEdit*>(row.entry);
      const QFontMetrics fm = e->fontMetrics();
      for (char d = '0'; d <= '9'; ++d) {
        const QString widest(row.digits, QLatin1Char(d));
        e->setText(widest);
        e->home(false);
        e->repaint();  // the line edit scrolls its text when it paints
        const int start = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        e->end(false);
        e->repaint();
        // No sideways scrolling: the cursor moved across the whole text.
        EXPECT_EQ(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - start,
                  fm.horizontalAdvance(widest))
            << name << " " << row.entry << " " << d;
      }
    }
    // Every widget within the window, no button or check box cut short.
    for (QWidget* w : root.findChildren<QWidget*>()) {
      if (!w->isVisible() || w->parentWidget() == nullptr) continue;
      const QRect in_root(w->mapTo(&root, QPoint(0, 0)), w->size());
      EXPECT_TRUE(root.rect().contains(in_root)) << name << " " << w->objectName().toStdString();
      if (qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w)) {
        EXPECT_GE(w->width(), w->sizeHint().width()) << name << " " << w->objectName().toStdString();
      }
    }
  }
  QApplication::setFont(before);
}

TEST(window_platform_test, windows_draws_in_its_own_style) {
  // The style a Windows 10 or 11 program has, not the classic one: Qt's
  // windowsvista style must be linked in and chosen.
  if (QGuiApplication::platformName() != QLatin1String("windows")) GTEST_SKIP() << "not the windows platform";
  EXPECT_EQ(QApplication::style()->name(), QStringLiteral("windowsvista"));
}

TEST(window_font_test, results_grow_with_an_enlarged_system_font) {
  // 11 points beside the usual 9-point system font, scaled alike beyond it.
  const QFont before = QApplication::font();
  for (const auto& [system, results] : {std::pair{9, 11}, std::pair{8, 11}, std::pair{18, 22}}) {
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), system));
    QWidget root;
    lcg_app::LCGApp app(&root);
    EXPECT_EQ(root.findChild<lcg_app::ResultView*>("txt")->font().pointSize(), results) << system;
  }
  QApplication::setFont(before);
}

TEST(window_font_test, results_are_drawn_in_a_fixed_pitch_face) {
  QWidget root;
  lcg_app::LCGApp app(&root);
  const QFont shown = root.findChild<lcg_app::ResultView*>("txt")->font();
  EXPECT_TRUE(QFontInfo(shown).fixedPitch()) << QFontInfo(shown).family().toStdString();
  EXPECT_EQ(shown.pointSize(), 11);
  // A proportional family named first, or a missing one, is passed over.
  for (const QStringList& families : {QStringList{"DejaVu Sans", "DejaVu Sans Mono"},
                                      QStringList{"No Such Family", "DejaVu Sans"}, QStringList{}}) {
    const QFont font = lcg_app::fixed_pitch_font(families, 11);
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << families.join(',').toStdString() << " gave "
                                              << QFontInfo(font).family().toStdString();
  }
}

TEST_F(window_test, save_dialog_opens_where_the_last_save_went) {
  click("generate");
  click("save");  // cancelled
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString first = QFileInfo(docs).isDir() ? docs : QDir::homePath();
  EXPECT_EQ(dialogs.save_start, first + "/随机数.txt");
  QTemporaryDir dir;
  dialogs.next_path = dir.filePath("a.txt");
  click("save");
  dialogs.next_path.clear();
  click("save");
  EXPECT_EQ(dialogs.save_start, QDir(dir.path()).absolutePath() + "/随机数.txt");
}

void failing_reader(unsigned char*, std::size_t) {
  throw lcg_random::EntropyError("cannot read the system's entropy source (getrandom): test");
}

TEST_F(window_test, entropy_failure_keeps_the_last_run) {
  click("generate");
  const QString text_before = shown_text();
  const QString status_before = status();
  entry("var_seed")->setText("");
  lcg_random::set_entropy_reader(failing_reader);
  click("generate");
  lcg_random::set_entropy_reader(nullptr);
  EXPECT_EQ(last_dialog().kind, "error");
  EXPECT_EQ(last_dialog().title, "生成失败");
  EXPECT_TRUE(last_dialog().text.contains("getrandom")) << last_dialog().text.toStdString();
  EXPECT_EQ(shown_text(), text_before);
  EXPECT_EQ(status(), status_before);
  EXPECT_EQ(app->last_seed(), "985965");

  click("generate");  // entropy back: a blank seed works
  EXPECT_TRUE(status().contains("种子: 系统熵真随机"));
}

TEST(window_real_dialog_test, message_box_is_modal_and_chinese) {
  QWidget root;
  lcg_app::LCGApp app(&root);  // the real dialogs
  root.show();
  QString title, text, button;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    ASSERT_EQ(box->buttons().size(), 1);
    button = box->buttons().front()->text();
    box->buttons().front()->click();
  });
  root.findChild<QPushButton*>("copy")->click();  // returns once the box is closed
  EXPECT_EQ(title, "提示");
  EXPECT_EQ(text, "尚无生成结果");
  EXPECT_EQ(button, "确定");  // Qt's own Chinese translation is loaded
}


// Closes the next modal dialog once it is up, recording what it showed.
struct ModalProbe {
  QString title, text, button, class_name;
  QSize size;
  QRect screen;
  void arm() {
    QTimer::singleShot(0, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (w == nullptr) {
        arm();  // not up yet
        return;
      }
      class_name = QString::fromLatin1(w->metaObject()->className());
      title = w->windowTitle();
      size = w->size();
      screen = w->screen()->availableGeometry();
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        text = box->text();
        button = box->buttons().front()->text();
        box->buttons().front()->click();
      } else {
        text = w->findChild<QPlainTextEdit*>()->toPlainText();
        auto* ok = w->findChild<QDialogButtonBox*>()->buttons().front();
        button = ok->text();
        ok->click();
      }
    });
  }
};

// The menu's 关于… entry: context_menu_lists_the_commands_with_their_keys.
TEST_F(window_test, f1_opens_the_about_dialog_anywhere_in_the_window) {
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  for (QWidget* focus : {static_cast<QWidget*>(view()), static_cast<QWidget*>(entry("var_seed"))}) {
    dialogs.shown.clear();
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_F1);
    EXPECT_EQ(last_dialog().kind, "about") << focus->objectName().toStdString();
  }
}

TEST(window_real_dialog_test, about_names_version_path_licences_and_opens_qts_box) {
  QWidget root;
  lcg_app::AboutDialog about(&root);
  const QString heading = about.findChild<QLabel*>(QStringLiteral("about_version"))->text();
  EXPECT_TRUE(heading.contains(QStringLiteral("线性同余随机数生成器 LCG"))) << heading.toStdString();
  EXPECT_TRUE(heading.contains(QStringLiteral("版本 " LCG_VERSION))) << heading.toStdString();
  // The path that --version names, as this process runs it.
  EXPECT_TRUE(heading.contains(QStringLiteral("路径: ") + QLatin1String(lcg_random::isa_name(lcg_random::active_isa()))))
      << heading.toStdString();
  EXPECT_EQ(about.windowTitle(), QStringLiteral("关于线性同余随机数生成器 LCG"));
  const QString licences = about.findChild<QLabel*>(QStringLiteral("about_licences"))->text();
  for (const char* part : {"MIT 许可证", "Qt 6（LGPL-3.0）", "ICU（Unicode-DFS-2016）", "Boost.Math（BSL-1.0）"})
    EXPECT_TRUE(licences.contains(QString::fromUtf8(part))) << part;
  ModalProbe probe;
  probe.arm();
  about.findChild<QPushButton*>(QStringLiteral("about_qt"))->click();  // returns once the box is closed
  EXPECT_EQ(probe.title, "关于 Qt");
  EXPECT_EQ(probe.class_name, "QMessageBox");
}

TEST(window_real_dialog_test, a_megabyte_paste_gives_a_readable_message) {
  QWidget root;
  lcg_app::LCGApp app(&root);
  root.show();
  const QString pasted = QString(1 << 20, QLatin1Char('x')) + QString(QChar(0x200B));
  root.findChild<QLineEdit*>("var_count")->setText(pasted);
  ModalProbe probe;
  probe.arm();
  root.findChild<QPushButton*>("generate")->click();
  EXPECT_EQ(probe.title, "输入错误");
  EXPECT_EQ(probe.class_name, "QDialog");  // the scrolling view, not a message box as tall as the text
  // Whole and exact: the view wraps the one long line visually only.
  EXPECT_EQ(probe.text, "生成数量必须是整数: '" + QString(1 << 20, QLatin1Char('x')) + "\\u200b'");
  EXPECT_EQ(probe.button, "确定");
  EXPECT_LE(probe.size.width(), probe.screen.width());
  EXPECT_LE(probe.size.height(), probe.screen.height());
  EXPECT_EQ(root.findChild<QLineEdit*>("var_count")->text(), pasted);  // not cut by the entry
}

TEST(window_real_dialog_test, long_unbroken_texts_are_shown_whole) {
  QWidget root;
  lcg_app::LCGApp app(&root);
  root.show();
  struct Row {
    const char* entry;
    QString text;
    QString message;
    const char* dialog;
  };
  const QString count = QString(60, QLatin1Char('1')) + QString(120, QLatin1Char('a')) + "END";
  const QString seed = QString(200, QLatin1Char('z'));
  const Row rows[] = {
      {"var_count", count, "生成数量必须是整数: '" + count + "'", "QDialog"},
      {"var_seed", seed, "invalid literal for an integer in base 10: '" + seed.left(199), "QDialog"},
      {"var_count", "abc", "生成数量必须是整数: 'abc'", "QMessageBox"},
      {"var_count", "1000001", "生成数量不能大于 1000000: 1000001", "QMessageBox"},
  };
  for (const auto& row : rows) {
    root.findChild<QLineEdit*>(row.entry)->setText(row.text);
    ModalProbe probe;
    probe.arm();
    root.findChild<QPushButton*>("generate")->click();
    EXPECT_EQ(probe.class_name, row.dialog) << row.message.toStdString();
    EXPECT_EQ(probe.text, row.message);
    EXPECT_LE(probe.size.width(), probe.screen.width());
    root.findChild<QLineEdit*>("var_count")->setText("100");
    root.findChild<QLineEdit*>("var_seed")->setText("985965");
  }
}

TEST_F(window_test, repeated_runs_do_not_grow_memory) {
  const auto resident_kib = [] {
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<long>(counters.WorkingSetSize / 1024);
#else
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
  };
  for (int i = 0; i < 10; ++i) click("generate");
  entry("var_count")->setText("1000000");
  entry("var_lo")->setText("1");
  entry("var_hi")->setText("99999999");
  long after_first_big = 0;
  for (int i = 0; i < 10; ++i) {
    click("generate");
    if (i == 4) after_first_big = resident_kib();  // the allocator's pools have settled by then
  }
  ASSERT_EQ(app->last_results().size(), 1000000u);
  EXPECT_TRUE(dialogs.shown.empty());
  // Each run replaces the last one's data; nothing accumulates. (AddressSanitizer
  // holds freed memory in quarantine, so there LeakSanitizer alone does the check.)
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(resident_kib() - after_first_big, 16 * 1024);
#else
  (void)after_first_big;
#endif
}

// Every visible widget in w lies within its parent, no two visible siblings
// overlap, and labels, buttons, check boxes and entries are at least as large
// as their text asks: nothing clipped at this screen scale.
void expect_laid_out(QWidget* w, const std::string& where) {
  const QList<QWidget*> children = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  std::vector<QWidget*> shown;
  for (QWidget* c : children)
    if (c->isVisible() && !c->isWindow()) shown.push_back(c);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    QWidget* c = shown[i];
    const std::string name = where + "/" + (c->objectName().isEmpty() ? c->metaObject()->className() : c->objectName().toStdString());
    EXPECT_TRUE(w->rect().contains(c->geometry())) << name << " lies outside its parent";
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(c->geometry().intersects(shown[j]->geometry()))
          << name << " overlaps " << shown[j]->metaObject()->className() << " " << shown[j]->objectName().toStdString();
    auto* label = qobject_cast<QLabel*>(c);
    if (label != nullptr && label->objectName() != QLatin1String("var_status")) {  // the status line elides
      if (label->wordWrap()) {
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
      } else {
        EXPECT_GE(label->width(), label->sizeHint().width()) << name;
        EXPECT_GE(label->height(), label->sizeHint().height()) << name;
      }
    }
    if (qobject_cast<QPushButton*>(c) || qobject_cast<QCheckBox*>(c) || qobject_cast<QLineEdit*>(c)) {
      EXPECT_GE(c->width(), c->minimumSizeHint().width()) << name;
      EXPECT_GE(c->height(), c->sizeHint().height()) << name;
    }
    expect_laid_out(c, name);
  }
}

// Saves w's picture as NAME-SCALE.png into LCG_SCREENSHOT_DIR, when set.
void screenshot(QWidget* w, const char* name) {
  const QString dir = qEnvironmentVariable("LCG_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  const QString file = QStringLiteral("%1/%2-%3.png").arg(dir, QString::fromLatin1(name)).arg(std::lround(w->devicePixelRatioF() * 100));
  EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
}

// Run also at QT_SCALE_FACTOR 1.5 and 2 (see the CTest entries).
TEST(window_layout_test, window_and_dialogs_whole_at_this_scale) {
  std::printf("device pixel ratio %.2f\n", qApp->devicePixelRatio());
  QWidget root;
  lcg_app::LCGApp app(&root);  // the real dialogs
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  root.findChild<QPushButton*>("generate")->click();
  expect_laid_out(&root, "window");
  screenshot(&root, "window");
  // Within the screen's available area, unless the widgets need more.
  const QSize room = root.screen()->availableGeometry().size();
  std::printf("available %dx%d, window %dx%d, its least %dx%d\n", room.width(), room.height(), root.width(),
              root.height(), root.minimumSizeHint().width(), root.minimumSizeHint().height());
  EXPECT_LE(root.width(), std::max(room.width(), root.minimumSizeHint().width()));
  EXPECT_LE(root.height(), std::max(room.height(), root.minimumSizeHint().height()));
  // At the smallest size too.
  root.resize(root.minimumSize());
  QApplication::processEvents();
  expect_laid_out(&root, "window at its smallest");

  // The zoomed result area: sharp text needs no layout, only the picture.
  auto* view = root.findChild<lcg_app::ResultView*>("txt");
  root.resize(680, 560);
  view->set_zoom(200);
  screenshot(&root, "window-zoom200");
  view->zoom_reset();

  // The distribution dialog (opened from the window, closed from a timer).
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<lcg_app::DistributionDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    expect_laid_out(dialog, "distribution");
    EXPECT_LE(dialog->height(), std::max(room.height(), dialog->minimumSizeHint().height()));
    screenshot(dialog, "distribution");
    dialog->resize(dialog->minimumSizeHint());
    QApplication::processEvents();
    expect_laid_out(dialog, "distribution at its smallest");
    dialog->accept();
  });
  root.findChild<QAction*>("distribution")->trigger();
  EXPECT_TRUE(seen);

  // An information box.
  seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = true;
    expect_laid_out(box, "message");
    screenshot(box, "copied");
    box->buttons().front()->click();
  });
  root.findChild<QAction*>("copy_table")->trigger();
  EXPECT_TRUE(seen);

  // The 关于 dialog.
  seen = false;
  QTimer::singleShot(0, [&] {
    auto* about = dynamic_cast<lcg_app::AboutDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    seen = true;
    expect_laid_out(about, "about");
    screenshot(about, "about");
    about->reject();
  });
  root.findChild<QAction*>("about")->trigger();
  EXPECT_TRUE(seen);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Wine hands no QT_ variable to a Windows program: choose the platform
  // here. Qt for Windows is built without FreeType, which the offscreen
  // platform needs; the minimal one draws with Windows' own fonts.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
#endif
  QApplication app(argc, argv);
  lcg_app::install_chinese_translations(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
