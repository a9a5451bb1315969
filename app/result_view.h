// ResultView: the window's read-only result area. It holds no text: it paints
// the visible lines of a ResultLines, formatted as they are painted, so a run
// of any size costs the same to show.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>

#include "run.h"

QT_BEGIN_NAMESPACE
class QAction;
QT_END_NAMESPACE

namespace lcg_app {

class ResultView : public QAbstractScrollArea {
 public:
  explicit ResultView(QWidget* parent = nullptr);

  // Shows lines (whose values the caller keeps alive), scrolled to the top,
  // with nothing selected.
  void set_lines(ResultLines lines);
  const ResultLines& lines() const { return _lines; }

  // What the area shows, all lines joined by "\n".
  QString text() const;
  // The selected characters, lines joined by "\n"; empty when none.
  QString selected_text() const;
  // The lines currently on screen, joined by "\n" (for assistive technology).
  QString visible_text() const;

  void select_all();
  // Puts the selection on the clipboard (nothing when it is empty).
  void copy() const;

  // The font at 100 %, which the zoom scales; sets the zoom to 100 %.
  void set_base_font(const QFont& font);
  // The zoom in percent, one of ZOOM_STEPS. Changing it keeps the top line.
  int zoom() const { return _zoom; }
  void set_zoom(int percent);  // the nearest step
  void zoom_in();              // the next step up, up to 400 %
  void zoom_out();             // the next step down, down to 50 %
  void zoom_reset();           // the base font itself
  static constexpr int ZOOM_STEPS[] = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};
  // Pixels from one painted line to the next.
  int line_height() const { return fontMetrics().lineSpacing(); }

  // Commands that the context menu lists after 复制 and 全选.
  void set_menu_actions(QList<QAction*> actions) { _menu_actions = std::move(actions); }
  // 放大, 缩小, 原始大小: their shortcuts work while the area has focus.
  QList<QAction*> zoom_actions() const { return _zoom_actions; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // A place between characters: line and column (in UTF-16 units).
  struct Pos {
    qsizetype line = 0;
    qsizetype col = 0;
    friend auto operator<=>(const Pos&, const Pos&) = default;
  };

  QString _line(qsizetype i) const;
  int _x_of(const QString& line, qsizetype col) const;
  Pos _hit(QPoint viewport_pos) const;
  void _update_scroll_bars();
  void _enable_zoom_actions();  // 放大 up to the last step, 缩小 down to the first
  bool _has_selection() const { return _anchor != _cursor; }

  ResultLines _lines;
  QFont _base_font;
  int _zoom = 100;
  int _wheel_zoom = 0;  // wheel angle not yet turned into a zoom step
  QList<QAction*> _menu_actions;
  QList<QAction*> _zoom_actions;
  Pos _anchor;
  Pos _cursor;
  bool _dragging = false;
  QElapsedTimer _since_double_click;  // a press soon after one selects the line
  QPoint _double_click_at;
};

}  // namespace lcg_app
