/*
 * Draws a run's lines in a scroll area, formatting just those on screen, lets the user select,
 * copy and zoom them, and gives the same text to assistive technology. Mouse, keyboard and
 * painting work with line and column positions, the accessible interface with flat offsets over
 * the lines joined by line feeds; a table of line starts, built on first need, converts between
 * the two. The selection runs between _anchor and _cursor and is empty when they are equal. Code
 * that moves them keeps the old pair, repaints and hands that pair to _caret_changed, which
 * announces the difference. set_lines drops whatever was derived from the old text. The vertical
 * scroll bar counts lines, the horizontal one pixels.
 */
#include "result_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace lcg_app {

namespace {

constexpr int MARGIN = 4;  // pixels between the frame and the text, as a text view has

// A few lines of the text, for the boundaries other than lines (characters,
// words, sentences): Qt's own rules run over them.
class Excerpt : public QAccessibleTextInterface {
 public:
  explicit Excerpt(QString text) : _text(std::move(text)) {}
  // Apart from text and characterCount the interface is stubbed: no selection, a caret at 0 and no
  // geometry, since the excerpt is never on screen.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // end is exclusive while mid takes a length, so (2, 5) gives the three characters 2, 3 and 4.
  QString text(int start, int end) const override { return _text.mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(_text.size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = *end = 0;
    return {};
  }

 private:
  QString _text;
};

// The view as a read-only, multi-line text over all its lines, with the
// caret line as the text's caret. A line's text includes its line feed, as
// Qt's own text widgets give it.
class ResultViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ResultViewAccessible(ResultView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    // The cast moves the pointer to the second base class. Through void* the compiler can't do
    // that later, so a plain this would be read as the wrong base.
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // The role is that of editable text, so this flag is what tells a reader that typing changes
    // nothing.
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // There is one selection at most, index 0; another index gets the empty range 0, 0.
    if (index == 0) view()->selection_offsets(start, end);
  }
  int selectionCount() const override {
    int start = 0, end = 0;
    view()->selection_offsets(&start, &end);
    return start != end ? 1 : 0;
  }
  void addSelection(int start, int end) override { view()->select_offsets(start, end); }
  // Collapses the selection onto the caret, which stays where it is.
  void removeSelection(int) override { view()->select_offsets(cursorPosition(), cursorPosition()); }
  void setSelection(int, int start, int end) override { view()->select_offsets(start, end); }
  int cursorPosition() const override { return view()->caret_offset(); }
  void setCursorPosition(int position) override { view()->select_offsets(position, position); }
  QString text(int start, int end) const override { return view()->text_between(start, end); }
  int characterCount() const override { return view()->character_count(); }
  QRect characterRect(int offset) const override {
    // A null rectangle means that offset has no character. It is passed on unmapped, as mapping
    // would give it a real place on the screen.
    const QRect r = view()->character_rect(offset);
    return r.isNull() ? r : QRect(view()->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return view()->offset_at(view()->viewport()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int) override { view()->show_offset(start); }
  // The text has no formatting to report, so the answer is an empty range at offset.
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return around(offset, type, -1, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return around(offset, type, 0, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return around(offset, type, 1, start, end);
  }

 private:
  // The cast holds because accessible_factory makes this object for a ResultView and nothing else.
  ResultView* view() const { return static_cast<ResultView*>(widget()); }

  // The item of type before (-1), at (0) or after (1) offset. Lines (and
  // paragraphs, which are lines here) come straight from the table; the other
  // boundaries from Qt's rules over the lines around offset.
  QString around(int offset, QAccessible::TextBoundaryType type, int which, int* start, int* end) const {
    *start = *end = -1;
    const ResultView* v = view();
    const int count = v->character_count();
    // In Qt's interface -1 stands for the end of the text. The end itself, one past the last
    // character, is a valid offset below.
    if (offset == -1) offset = count;
    if (count == 0 || offset < 0 || offset > count) return {};
    const qsizetype lines = v->lines().size();
    if (type == QAccessible::NoBoundary) {
      // Without a boundary the whole text is the one item, so nothing lies before or after it.
      if (which != 0) return {};
      *start = 0;
      *end = count;
      return v->text_between(0, count);
    }
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
      const qsizetype line = v->line_at(offset) + which;
      if (line < 0 || line >= lines) return {};
      *start = v->line_start(line);
      *end = line + 1 < lines ? v->line_start(line + 1) : count;
      return v->text_between(*start, *end);
    }
    const qsizetype line = v->line_at(offset);
    // One line on either side lets a word or sentence next to the line's edge be found without
    // converting the whole text. Near the first or last line the excerpt is shorter.
    const qsizetype first = std::max<qsizetype>(0, line - 1);
    const qsizetype last = std::min<qsizetype>(lines - 1, line + 1);
    const int from = v->line_start(first);
    const int to = last + 1 < lines ? v->line_start(last + 1) : count;
    // Offsets inside the excerpt count from its own start, so from is taken off before Qt's rules
    // run and added back afterwards: with from at 30, an item at 4 to 9 becomes 34 to 39.
    const Excerpt excerpt(v->text_between(from, to));
    QString item;
    if (which < 0) {
      item = excerpt.QAccessibleTextInterface::textBeforeOffset(offset - from, type, start, end);
    } else if (which == 0) {
      item = excerpt.QAccessibleTextInterface::textAtOffset(offset - from, type, start, end);
    } else {
      item = excerpt.QAccessibleTextInterface::textAfterOffset(offset - from, type, start, end);
    }
    // A start of -1 means that no such item was found, and must not be shifted into a seemingly
    // valid offset.
    if (*start >= 0) {
      *start += from;
      *end += from;
    }
    return item;
  }
};

// Null for any other object lets Qt go on to its other factories.
QAccessibleInterface* accessible_factory(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<ResultView*>(object)) return new ResultViewAccessible(view);
  return nullptr;
}

}  // namespace

ResultView::ResultView(QWidget* parent) : QAbstractScrollArea(parent) {
  // A static local, so the factory is installed once per process however many views are made; the
  // comma expression merely gives it a value.
  static const bool factory_installed = (QAccessible::installFactory(accessible_factory), true);
  (void)factory_installed;
  setFocusPolicy(Qt::StrongFocus);
  // With both bars always shown, a change of range can't show or hide one and so resize the
  // viewport, which would call _update_scroll_bars again through resizeEvent.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  // The viewport fills itself with the palette's text background before paintEvent, which
  // therefore draws no background of its own.
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  _base_font = font();

  // The order matters: _enable_zoom_actions takes the first action as zooming in and the second as
  // zooming out.
  const struct {
    QString text;
    QList<QKeySequence> keys;
    void (ResultView::*slot)();
  } zooms[] = {
      // Ctrl+= too: on most keyboards + needs Shift, = does not.
      {QStringLiteral("放大"), {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, &ResultView::zoom_in},
      {QStringLiteral("缩小"), {QKeySequence::ZoomOut}, &ResultView::zoom_out},
      {QStringLiteral("原始大小"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, &ResultView::zoom_reset},
  };
  for (const auto& z : zooms) {
    auto* action = new QAction(z.text, this);
    action->setShortcuts(z.keys);
    // The keys work while the focus is in this view, not from elsewhere in the window.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setShortcutVisibleInContextMenu(true);
    connect(action, &QAction::triggered, this, z.slot);
    addAction(action);
    _zoom_actions << action;
  }
}

// The new font counts as 100 percent, so an earlier zoom is dropped rather than applied to it.
void ResultView::set_base_font(const QFont& font) {
  _base_font = font;
  _zoom = 100;
  setFont(font);
  _enable_zoom_actions();
}

void ResultView::_enable_zoom_actions() {
  // At the largest or smallest step the matching action is greyed out. This and the searches in
  // zoom_in and zoom_out need ZOOM_STEPS in ascending order.
  _zoom_actions[0]->setEnabled(_zoom < ZOOM_STEPS[std::size(ZOOM_STEPS) - 1]);
  _zoom_actions[1]->setEnabled(_zoom > ZOOM_STEPS[0]);
}

// Any percent is accepted and moved to a step; one midway between two steps takes the earlier, as
// min_element keeps the first of equals.
void ResultView::set_zoom(int percent) {
  // The nearest step.
  const int* best = std::min_element(std::begin(ZOOM_STEPS), std::end(ZOOM_STEPS),
                                     [percent](int a, int b) { return std::abs(a - percent) < std::abs(b - percent); });
  if (*best == _zoom) return;
  // Going from 100 to 150, say, gives 1.5, which takes a horizontal position of 40 pixels to 60.
  const double ratio = static_cast<double>(*best) / _zoom;
  // Taken before the font changes: the new font's range may be shorter and
  // would clamp the position before it is scaled.
  const int h_before = horizontalScrollBar()->value();
  _zoom = *best;
  if (_zoom == 100) {
    setFont(_base_font);  // the base font itself, not a rescaled copy
  } else {
    // Scaled from the base font, not from the current one, so that rounding doesn't build up over
    // many zooms.
    QFont zoomed = _base_font;
    // A font whose size was set in pixels reports a point size of -1. Its pixel size is scaled
    // instead and kept at 1 or more, as Qt refuses 0.
    if (_base_font.pointSizeF() > 0) {
      zoomed.setPointSizeF(_base_font.pointSizeF() * _zoom / 100.0);
    } else {
      zoomed.setPixelSize(std::max(1, static_cast<int>(std::lround(_base_font.pixelSize() * _zoom / 100.0))));
    }
    // This sends a font change, on which changeEvent sets the scroll bars' new ranges. They must
    // be in place before the horizontal position is set below, or the old range would clamp it.
    setFont(zoomed);
  }
  _enable_zoom_actions();
  // The top line stays (the vertical position counts lines); the horizontal
  // position keeps its share of the text.
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(h_before * ratio)));
  viewport()->update();
}

void ResultView::zoom_in() {
  // The first step above the current one; at the largest there is none and nothing happens.
  const int* next = std::upper_bound(std::begin(ZOOM_STEPS), std::end(ZOOM_STEPS), _zoom);
  if (next != std::end(ZOOM_STEPS)) set_zoom(*next);
}

void ResultView::zoom_out() {
  // This finds the current step itself, so the one before it is the next smaller; at the smallest
  // there is none.
  const int* at = std::lower_bound(std::begin(ZOOM_STEPS), std::end(ZOOM_STEPS), _zoom);
  if (at != std::begin(ZOOM_STEPS)) set_zoom(*(at - 1));
}

void ResultView::zoom_reset() { set_zoom(100); }

void ResultView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
  // One step per notch (120); finer wheels add up to a notch first.
  _wheel_zoom += event->angleDelta().y();
  // Three turns of 50 make 150: one step in, with 30 left towards the next. A turn the other way
  // first uses up what is left.
  for (; _wheel_zoom >= 120; _wheel_zoom -= 120) zoom_in();
  for (; _wheel_zoom <= -120; _wheel_zoom += 120) zoom_out();
  event->accept();
}

// The lines may refer to values that the caller owns, so the caller must replace them here before
// those values go or change.
void ResultView::set_lines(ResultLines lines) {
  _lines = std::move(lines);
  _line_starts.clear();
  // clear alone would keep the memory, which for a long run is large; the same goes for squeeze
  // below.
  _line_starts.shrink_to_fit();
  _whole.clear();
  _whole.squeeze();
  // The old positions may lie beyond the new text, so both go back to the start before anything
  // uses them.
  _anchor = _cursor = Pos{};
  _dragging = false;
  // The ranges come from the new lines and are set before the positions go back to the top left.
  _update_scroll_bars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
  if (QAccessible::isActive()) {
    // New text, the caret at its start. The texts themselves are not sent:
    // a reader asks for the lines it reads.
    QAccessibleTextUpdateEvent changed(this, 0, QString(), QString());
    QAccessible::updateAccessibility(&changed);
    if (_lines.size() > 0) {
      QAccessibleTextCursorEvent moved(this, 0);
      QAccessible::updateAccessibility(&moved);
    }
  }
}

QString ResultView::_line(qsizetype i) const {
  const std::string s = _lines.line(static_cast<std::size_t>(i));
  // For the ASCII of a numbered line Latin-1 gives the same characters as UTF-8 with less work;
  // other lines may hold characters beyond ASCII.
  return _lines.numbered(static_cast<std::size_t>(i)) ? QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()))
                                                      : QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString ResultView::text() const {
  const std::string s = _lines.text();
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString ResultView::selected_text() const {
  if (!_has_selection()) return QString();
  // The caret may stand before the anchor after a selection upwards, so the two are put in text
  // order first.
  const Pos a = std::min(_anchor, _cursor);
  const Pos b = std::max(_anchor, _cursor);
  QString out;
  for (qsizetype i = a.line; i <= b.line; ++i) {
    const QString line = _line(i);
    const qsizetype from = i == a.line ? std::min(a.col, line.size()) : 0;
    const qsizetype to = i == b.line ? std::min(b.col, line.size()) : line.size();
    if (i > a.line) out += QLatin1Char('\n');
    out += QStringView(line).mid(from, to - from);
  }
  return out;
}

const std::vector<int>& ResultView::_starts() const {
  const auto count = static_cast<qsizetype>(_lines.size());
  // An empty table means not built yet; a built one has at least the closing entry. Lines of 5 and
  // 6 characters give 0, 6 and 13, as each line counts one more for its line feed. The reference
  // returned holds until set_lines clears the table.
  if (_line_starts.empty()) {
    _line_starts.reserve(static_cast<std::size_t>(count) + 1);
    int at = 0;
    for (qsizetype i = 0; i < count; ++i) {
      _line_starts.push_back(at);
      // Numbered lines are ASCII: one UTF-16 unit a byte.
      at += static_cast<int>(_lines.numbered(static_cast<std::size_t>(i))
                                 ? static_cast<qsizetype>(_lines.line(static_cast<std::size_t>(i)).size())
                                 : _line(i).size()) +
            1;
    }
    _line_starts.push_back(at);  // where a line after the last would start
  }
  return _line_starts;
}

int ResultView::character_count() const {
  if (_lines.size() == 0) return 0;
  // The closing entry counts a line feed after the last line too: 13 becomes 12 for lines of 5 and
  // 6 characters.
  return _starts().back() - 1;  // no line feed after the last line
}

qsizetype ResultView::line_at(int offset) const {
  if (_lines.size() == 0) return 0;
  const std::vector<int>& starts = _starts();
  const auto after = std::upper_bound(starts.begin(), starts.end() - 1, offset);
  return std::max<qsizetype>(0, (after - starts.begin()) - 1);
}

int ResultView::line_start(qsizetype line) const {
  if (_lines.size() == 0) return 0;
  // A line equal to the number of lines is allowed and gives the closing entry, which is one more
  // than character_count.
  return _starts()[static_cast<std::size_t>(std::clamp<qsizetype>(line, 0, static_cast<qsizetype>(_lines.size())))];
}

int ResultView::_offset_of(Pos p) const {
  if (_lines.size() == 0) return 0;
  // A column beyond the line's end counts as its end, so the offset never runs into the next line.
  return line_start(p.line) + static_cast<int>(std::min(p.col, _line(p.line).size()));
}

ResultView::Pos ResultView::_pos_of(int offset) const {
  const qsizetype line = line_at(offset);
  // The offset of a line feed becomes the column after the line's last character: offset 5 in a
  // line of 5 characters that starts at 0 is column 5.
  return Pos{line, std::clamp<qsizetype>(offset - line_start(line), 0, _line(line).size())};
}

QString ResultView::text_between(int start, int end) const {
  start = std::clamp(start, 0, character_count());
  // An end before start is raised to start, so a reversed range gives an empty text.
  end = std::clamp(end, start, character_count());
  QString out;
  if (start == end) return out;
  const bool whole = start == 0 && end == character_count();
  // The whole text is kept after its first request, so that asking again doesn't format every line
  // anew. set_lines drops it.
  if (whole && !_whole.isEmpty()) return _whole;
  out.reserve(end - start);
  for (qsizetype i = line_at(start); i < static_cast<qsizetype>(_lines.size()) && line_start(i) < end; ++i) {
    QString piece = _line(i);
    if (i + 1 < static_cast<qsizetype>(_lines.size())) piece += QLatin1Char('\n');
    // For the range 4 to 8 over "1. 50" and "2. 600", the first piece gives its characters 4 and
    // 5, "0" and the line feed, and the second, starting at 6, gives "2.".
    const int from = std::max(start - line_start(i), 0);
    const int to = std::min(end - line_start(i), static_cast<int>(piece.size()));
    out += QStringView(piece).mid(from, to - from);
  }
  if (whole) _whole = out;
  return out;
}

void ResultView::selection_offsets(int* start, int* end) const {
  *start = _offset_of(std::min(_anchor, _cursor));
  *end = _offset_of(std::max(_anchor, _cursor));
}

// start becomes the anchor and end the caret, so equal values just move the caret. The view
// scrolls to the caret's line, but not sideways.
void ResultView::select_offsets(int start, int end) {
  const Pos anchor_before = _anchor, cursor_before = _cursor;
  _anchor = _pos_of(std::clamp(start, 0, character_count()));
  _cursor = _pos_of(std::clamp(end, 0, character_count()));
  _show_line(_cursor.line);
  viewport()->update();
  _caret_changed(anchor_before, cursor_before);
}

QRect ResultView::character_rect(int offset) const {
  if (_lines.size() == 0 || offset < 0 || offset >= character_count()) return {};
  const Pos p = _pos_of(offset);
  const QString line = _line(p.line);
  const QFontMetrics fm = fontMetrics();
  // In viewport coordinates, so a character scrolled out of view has a rectangle outside the
  // viewport, perhaps with negative values.
  const int x = MARGIN - horizontalScrollBar()->value() + _x_of(line, p.col);
  // A line feed has no glyph and gets the width of a space, as the selection shows it.
  const int w = p.col < line.size() ? _x_of(line, p.col + 1) - _x_of(line, p.col) : fm.horizontalAdvance(QLatin1Char(' '));
  const int y = MARGIN + static_cast<int>(p.line - verticalScrollBar()->value()) * fm.lineSpacing();
  return QRect(x, y, w, fm.lineSpacing());
}

int ResultView::offset_at(QPoint viewport_pos) const {
  // Outside the viewport there is no character, hence -1. Inside it, a point beside or below the
  // text gives the nearest position.
  if (_lines.size() == 0 || !viewport()->rect().contains(viewport_pos)) return -1;
  return _offset_of(_hit(viewport_pos));
}

void ResultView::show_offset(int offset) {
  _show_line(line_at(offset));
}

void ResultView::_show_line(qsizetype line) {
  QScrollBar* v = verticalScrollBar();
  if (line < v->value()) {
    v->setValue(static_cast<int>(line));
  } else if (line >= v->value() + v->pageStep()) {
    v->setValue(static_cast<int>(line - v->pageStep() + 1));
  }
}

void ResultView::_move_caret_to(qsizetype line, bool extend) {
  if (_lines.size() == 0) return;
  const Pos anchor_before = _anchor, cursor_before = _cursor;
  line = std::clamp<qsizetype>(line, 0, static_cast<qsizetype>(_lines.size()) - 1);
  if (extend && !_has_selection()) _anchor = Pos{_cursor.line, 0};
  _cursor = Pos{line, 0};
  if (!extend) _anchor = _cursor;
  _show_line(line);
  viewport()->update();
  _caret_changed(anchor_before, cursor_before);
}

void ResultView::_caret_changed(Pos anchor_before, Pos cursor_before) {
  if (!QAccessible::isActive()) return;  // no offsets to work out for nobody
  // A selection that has just collapsed must be announced as well, or a reader would still take it
  // as present.
  const bool had_selection = anchor_before != cursor_before;
  if (_cursor != cursor_before) {
    QAccessibleTextCursorEvent moved(this, caret_offset());
    QAccessible::updateAccessibility(&moved);
  }
  if ((_has_selection() || had_selection) && (_anchor != anchor_before || _cursor != cursor_before)) {
    int start = 0, end = 0;
    selection_offsets(&start, &end);
    QAccessibleTextSelectionEvent selected(this, start, end);
    QAccessible::updateAccessibility(&selected);
  }
#if defined(Q_OS_WIN)
  else if (_cursor != cursor_before) {
    // Qt 6.4's UI Automation bridge drops caret moves of read-only text, but
    // raises every selection change as UIA's TextSelectionChanged, which NVDA
    // and Narrator take as the caret's move: an empty selection at the caret.
    QAccessibleTextSelectionEvent at_caret(this, caret_offset(), caret_offset());
    QAccessible::updateAccessibility(&at_caret);
  }
#endif
}

void ResultView::select_all() {
  if (_lines.size() == 0) return;
  const Pos anchor_before = _anchor, cursor_before = _cursor;
  const auto last = static_cast<qsizetype>(_lines.size()) - 1;
  _anchor = Pos{0, 0};
  _cursor = Pos{last, _line(last).size()};
  // The caret goes to the text's end but the view doesn't scroll there, so the user keeps their
  // place.
  viewport()->update();
  _caret_changed(anchor_before, cursor_before);
}

void ResultView::copy() const {
  // Without a selection the clipboard keeps what it holds.
  if (_has_selection()) QGuiApplication::clipboard()->setText(selected_text());
}

int ResultView::_x_of(const QString& line, qsizetype col) const {
  // Measured rather than counted in digit widths, so that it also holds for a line with wider
  // characters. Painting and _hit share it, which keeps the selection under the mouse.
  return fontMetrics().horizontalAdvance(line.left(col));
}

ResultView::Pos ResultView::_hit(QPoint p) const {
  const int lh = fontMetrics().lineSpacing();
  const auto count = static_cast<qsizetype>(_lines.size());
  if (count == 0) return Pos{};
  qsizetype line = verticalScrollBar()->value() + (p.y() - MARGIN) / lh - (p.y() < MARGIN ? 1 : 0);
  line = std::clamp<qsizetype>(line, 0, count - 1);
  const QString text = _line(line);
  // From viewport to text coordinates. With digits 8 pixels wide, x = 11 lies before the second
  // digit's middle at 12 and gives column 1, while x = 13 gives column 2.
  const int x = p.x() - MARGIN + horizontalScrollBar()->value();
  // The boundary nearest to x.
  qsizetype col = 0;
  while (col < text.size() && (_x_of(text, col) + _x_of(text, col + 1)) / 2 < x) ++col;
  return Pos{line, col};
}

// Depends on the lines, the viewport's size and the font, so it must run after a change to any of
// them: from set_lines, resizeEvent and changeEvent.
void ResultView::_update_scroll_bars() {
  const QFontMetrics fm = fontMetrics();
  // Full rows below the top margin, and at least 1 so that a very low view still has a page to
  // move by.
  const int rows = std::max(1, (viewport()->height() - MARGIN) / fm.lineSpacing());
  const auto count = static_cast<int>(_lines.size());
  verticalScrollBar()->setRange(0, std::max(0, count - rows));
  verticalScrollBar()->setPageStep(rows);
  verticalScrollBar()->setSingleStep(1);
  // A fixed-pitch font makes the widest numbered line exact; the note is measured.
  int width = fm.horizontalAdvance(QLatin1Char('0')) * static_cast<int>(_lines.longest_numbered());
  if (!_lines.note().empty()) width = std::max(width, fm.horizontalAdvance(QString::fromStdString(_lines.note())));
  const int room = viewport()->width() - 2 * MARGIN;
  horizontalScrollBar()->setRange(0, std::max(0, width - room));
  horizontalScrollBar()->setPageStep(std::max(1, room));
  horizontalScrollBar()->setSingleStep(fm.horizontalAdvance(QLatin1Char('0')));
}

void ResultView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QFontMetrics fm = fontMetrics();
  const int lh = fm.lineSpacing();
  const qsizetype first = verticalScrollBar()->value();
  const qsizetype count = static_cast<qsizetype>(_lines.size());
  const int x0 = MARGIN - horizontalScrollBar()->value();
  const Pos a = std::min(_anchor, _cursor);
  const Pos b = std::max(_anchor, _cursor);
  const QPalette& pal = palette();
  // Formats and draws from the top line down to the last one partly in view, so the cost of
  // painting doesn't grow with the run.
  for (qsizetype i = first, row = 0; i < count && row * lh < viewport()->height(); ++i, ++row) {
    const QString line = _line(i);
    const int top = MARGIN + static_cast<int>(row) * lh;
    const int baseline = top + fm.ascent();
    painter.setPen(pal.color(QPalette::Text));
    painter.drawText(x0, baseline, line);
    // The line is already drawn in the normal colour; the band covers its selected part, which is
    // then drawn again in the highlight's text colour.
    if (_has_selection() && i >= a.line && i <= b.line) {
      const qsizetype from = i == a.line ? std::min(a.col, line.size()) : 0;
      const qsizetype to = i == b.line ? std::min(b.col, line.size()) : line.size();
      // A selected line break shows as a little room after the line's end.
      const int extra = i < b.line ? fm.horizontalAdvance(QLatin1Char(' ')) : 0;
      const QRect band(x0 + _x_of(line, from), top, _x_of(line, to) - _x_of(line, from) + extra, lh);
      painter.fillRect(band, pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
      painter.setPen(pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
      painter.drawText(band.left(), baseline, line.mid(from, to - from));
    }
  }
  if (hasFocus()) {
    // The focus frame, so that keyboard users see where they are: around the
    // caret line when it is on screen, else around the whole area.
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Negative when the caret line is scrolled off above the view.
    const qsizetype row = _cursor.line - first;
    option.rect = count > 0 && row >= 0 && row * lh < viewport()->height()
                      ? QRect(1, MARGIN + static_cast<int>(row) * lh, viewport()->width() - 2, lh)
                      : viewport()->rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = pal.color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void ResultView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  _update_scroll_bars();
}

// Nothing is shifted, as paintEvent works out each place from the scroll bars; a repaint is
// enough.
void ResultView::scrollContentsBy(int, int) { viewport()->update(); }

void ResultView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) _update_scroll_bars();
}

void ResultView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  // The platform's key sequences are tested before single keys, so that a combination such as
  // Ctrl+Home isn't taken for its key alone.
  if (event == QKeySequence::SelectAll) {
    select_all();
  } else if (event == QKeySequence::Copy) {
    copy();
  } else if (event == QKeySequence::MoveToStartOfDocument || event == QKeySequence::SelectStartOfDocument) {
    _move_caret_to(0, event == QKeySequence::SelectStartOfDocument);
    h->setValue(h->minimum());
  } else if (event == QKeySequence::MoveToEndOfDocument || event == QKeySequence::SelectEndOfDocument) {
    // With no lines this passes -1, but _move_caret_to returns before using it.
    _move_caret_to(static_cast<qsizetype>(_lines.size()) - 1, event == QKeySequence::SelectEndOfDocument);
  } else if (event == QKeySequence::MoveToStartOfLine) {
    // The start and end of a line, like Left and Right below, scroll sideways and leave the caret
    // alone.
    h->setValue(h->minimum());
  } else if (event == QKeySequence::MoveToEndOfLine) {
    h->setValue(h->maximum());
  } else {
    switch (event->key()) {
      case Qt::Key_Up: _move_caret_to(_cursor.line - 1, shift); break;
      case Qt::Key_Down: _move_caret_to(_cursor.line + 1, shift); break;
      case Qt::Key_PageUp: _move_caret_to(_cursor.line - v->pageStep(), shift); break;
      case Qt::Key_PageDown: _move_caret_to(_cursor.line + v->pageStep(), shift); break;
      case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
      case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
      default:
        event->ignore();  // typing changes nothing; shortcuts go on to the window
        return;
    }
  }
  event->accept();
}

void ResultView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const Pos anchor_before = _anchor, cursor_before = _cursor;
  const Pos at = _hit(event->position().toPoint());
  // Qt reports a third click as a plain press, so it is known by coming soon after the double
  // click and close to it. The clock is invalid until mouseDoubleClickEvent starts it.
  if (_since_double_click.isValid() && _since_double_click.elapsed() < QApplication::doubleClickInterval() &&
      (event->position().toPoint() - _double_click_at).manhattanLength() < QApplication::startDragDistance()) {
    // A third click: the whole line.
    _anchor = Pos{at.line, 0};
    _cursor = Pos{at.line, _line(at.line).size()};
    // A fourth press then counts as an ordinary click. No drag begins here, so a small movement
    // doesn't spoil the selected line.
    _since_double_click.invalidate();
  } else {
    // With Shift the anchor stays, and the selection stretches to the click.
    if (!(event->modifiers() & Qt::ShiftModifier)) _anchor = at;
    _cursor = at;
    _dragging = true;
  }
  viewport()->update();
  _caret_changed(anchor_before, cursor_before);
}

void ResultView::mouseMoveEvent(QMouseEvent* event) {
  // After a double or triple click this is false, so moving with the button still down keeps the
  // selected number or line.
  if (!_dragging) return;
  const QPoint p = event->position().toPoint();
  // Past the top or bottom edge the view scrolls along.
  if (p.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (p.y() > viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  const Pos anchor_before = _anchor, cursor_before = _cursor;
  // Looked up after the scrolling, so that the caret reaches the line just brought into view.
  _cursor = _hit(p);
  viewport()->update();
  _caret_changed(anchor_before, cursor_before);
}

void ResultView::mouseReleaseEvent(QMouseEvent* event) {
  _dragging = false;
  // Where the platform has a separate mouse selection, as X11 does, releasing the button fills it
  // for pasting with the middle button. The ordinary clipboard isn't touched.
  if (_has_selection() && QGuiApplication::clipboard()->supportsSelection())
    QGuiApplication::clipboard()->setText(selected_text(), QClipboard::Selection);
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void ResultView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || _lines.size() == 0) return;
  // A number: the run of non-space characters around the click.
  const Pos anchor_before = _anchor, cursor_before = _cursor;
  const Pos at = _hit(event->position().toPoint());
  const QString line = _line(at.line);
  // In "12. 345678" a click at column 6 widens to columns 4 to 10, the value without its number. A
  // click between two spaces selects nothing.
  qsizetype from = std::min(at.col, line.size());
  qsizetype to = from;
  while (from > 0 && !line[from - 1].isSpace()) --from;
  while (to < line.size() && !line[to].isSpace()) ++to;
  _anchor = Pos{at.line, from};
  _cursor = Pos{at.line, to};
  _dragging = false;
  // Starts the time and place that mousePressEvent compares a third click with.
  _since_double_click.start();
  _double_click_at = event->position().toPoint();
  viewport()->update();
  _caret_changed(anchor_before, cursor_before);
}

void ResultView::contextMenuEvent(QContextMenuEvent* event) {
  // exec below returns when the menu closes, so it can live on the stack. The shared actions added
  // to it belong to other objects and outlive it.
  QMenu menu(this);
  // The keys shown are the ones keyPressEvent handles.
  QAction* copy_action = menu.addAction(QStringLiteral("复制"), this, [this] { copy(); });
  copy_action->setShortcut(QKeySequence::Copy);
  copy_action->setEnabled(_has_selection());
  QAction* all_action = menu.addAction(QStringLiteral("全选"), this, [this] { select_all(); });
  all_action->setShortcut(QKeySequence::SelectAll);
  all_action->setEnabled(_lines.size() > 0);
  for (QAction* a : {copy_action, all_action}) a->setShortcutVisibleInContextMenu(true);
  if (!_menu_actions.isEmpty()) {
    menu.addSeparator();
    menu.addActions(_menu_actions);
  }
  menu.addSeparator();
  menu.addActions(_zoom_actions);
  menu.exec(event->globalPos());
}

}  // namespace lcg_app
