// ResultView: the window's read-only result area. It holds no text: it paints
// the visible lines of a ResultLines, formatted as they are painted, so a run
// of any size costs the same to show. A caret line, which the keys move and
// the view follows, is where a screen reader reads: to assistive technology
// the area is a read-only multi-line text over all its lines.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>
#include <vector>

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

  // The caret: the line that Up, Down, PgUp, PgDn, Ctrl+Home and Ctrl+End
  // move (Shift extends the selection), drawn as a focus line.
  qsizetype caret_line() const { return _cursor.line; }

  // The text as assistive technology counts it: all lines joined by "\n", in
  // UTF-16 units, through a table of line starts made once for each set of
  // lines, when first asked for.
  int character_count() const;
  QString text_between(int start, int end) const;  // [start, end)
  qsizetype line_at(int offset) const;               // the line holding offset
  int line_start(qsizetype line) const;               // its first offset
  int caret_offset() const { return _offset_of(_cursor); }
  // The selection's offsets; start == end when nothing is selected.
  void selection_offsets(int* start, int* end) const;
  // Selects [start, end) with the caret at end (start == end: no selection).
  void select_offsets(int start, int end);
  // Where the character at offset is painted, in the viewport's coordinates.
  QRect character_rect(int offset) const;
  int offset_at(QPoint viewport_pos) const;
  // Scrolls so that the line holding offset is on screen.
  void show_offset(int offset);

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
  const std::vector<int>& _starts() const;
  int _offset_of(Pos p) const;
  Pos _pos_of(int offset) const;
  // Moves the caret to line (Shift: extending the selection) and brings it on screen.
  void _move_caret_to(qsizetype line, bool extend);
  void _show_line(qsizetype line);
  // Tells assistive technology of a caret or selection that differs from before.
  void _caret_changed(Pos anchor_before, Pos cursor_before);
  void _update_scroll_bars();
  void _enable_zoom_actions();  // 放大 up to the last step, 缩小 down to the first
  bool _has_selection() const { return _anchor != _cursor; }

  ResultLines _lines;
  // Where each line starts in the joined text, and its end plus one; empty
  // until asked for.
  mutable std::vector<int> _line_starts;
  // All of the text, kept once asked for: Qt 6.4's Windows bridge asks for
  // it whole to move by a line (some 20 ms for 100000 lines each time).
  mutable QString _whole;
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
