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

// Names the view and gives the lines on screen as its value.
class ResultViewAccessible : public QAccessibleWidget {
 public:
  explicit ResultViewAccessible(ResultView* view) : QAccessibleWidget(view, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return static_cast<ResultView*>(widget())->visible_text();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.selectableText = true;
    return s;
  }
};

QAccessibleInterface* accessible_factory(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<ResultView*>(object)) return new ResultViewAccessible(view);
  return nullptr;
}

}  // namespace

ResultView::ResultView(QWidget* parent) : QAbstractScrollArea(parent) {
  static const bool factory_installed = (QAccessible::installFactory(accessible_factory), true);
  (void)factory_installed;
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  _base_font = font();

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
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setShortcutVisibleInContextMenu(true);
    connect(action, &QAction::triggered, this, z.slot);
    addAction(action);
    _zoom_actions << action;
  }
}

void ResultView::set_base_font(const QFont& font) {
  _base_font = font;
  _zoom = 100;
  setFont(font);
  _enable_zoom_actions();
}

void ResultView::_enable_zoom_actions() {
  _zoom_actions[0]->setEnabled(_zoom < ZOOM_STEPS[std::size(ZOOM_STEPS) - 1]);
  _zoom_actions[1]->setEnabled(_zoom > ZOOM_STEPS[0]);
}

void ResultView::set_zoom(int percent) {
  // The nearest step.
  const int* best = std::min_element(std::begin(ZOOM_STEPS), std::end(ZOOM_STEPS),
                                     [percent](int a, int b) { return std::abs(a - percent) < std::abs(b - percent); });
  if (*best == _zoom) return;
  const double ratio = static_cast<double>(*best) / _zoom;
  _zoom = *best;
  if (_zoom == 100) {
    setFont(_base_font);  // the base font itself, not a rescaled copy
  } else {
    QFont zoomed = _base_font;
    if (_base_font.pointSizeF() > 0) {
      zoomed.setPointSizeF(_base_font.pointSizeF() * _zoom / 100.0);
    } else {
      zoomed.setPixelSize(std::max(1, static_cast<int>(std::lround(_base_font.pixelSize() * _zoom / 100.0))));
    }
    setFont(zoomed);
  }
  _enable_zoom_actions();
  // The top line stays (the vertical position counts lines); the horizontal
  // position keeps its share of the text.
  QScrollBar* h = horizontalScrollBar();
  h->setValue(static_cast<int>(std::lround(h->value() * ratio)));
  viewport()->update();
}

void ResultView::zoom_in() {
  const int* next = std::upper_bound(std::begin(ZOOM_STEPS), std::end(ZOOM_STEPS), _zoom);
  if (next != std::end(ZOOM_STEPS)) set_zoom(*next);
}

void ResultView::zoom_out() {
  const int* at = std::lower_bound(std::begin(ZOOM_STEPS), std::end(ZOOM_STEPS), _zoom);
  if (at != std::begin(ZOOM_STEPS)) set_zoom(*(at - 1));
}

void ResultView::zoom_reset() { set_zoom(100); }

void ResultView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
  // One step per notch (120); finer wheels add up to a notch first.
  _wheel_zoom += event->angleDelta().y();
  for (; _wheel_zoom >= 120; _wheel_zoom -= 120) zoom_in();
  for (; _wheel_zoom <= -120; _wheel_zoom += 120) zoom_out();
  event->accept();
}

void ResultView::set_lines(ResultLines lines) {
  _lines = std::move(lines);
  _anchor = _cursor = Pos{};
  _dragging = false;
  _update_scroll_bars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

QString ResultView::_line(qsizetype i) const {
  const std::string s = _lines.line(static_cast<std::size_t>(i));
  return _lines.numbered(static_cast<std::size_t>(i)) ? QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()))
                                                      : QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString ResultView::text() const {
  const std::string s = _lines.text();
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString ResultView::selected_text() const {
  if (!_has_selection()) return QString();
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

QString ResultView::visible_text() const {
  const qsizetype first = verticalScrollBar()->value();
  const qsizetype rows = viewport()->height() / fontMetrics().lineSpacing() + 1;
  QStringList lines;
  for (qsizetype i = first; i < first + rows && i < static_cast<qsizetype>(_lines.size()); ++i) lines << _line(i);
  return lines.join(QLatin1Char('\n'));
}

void ResultView::select_all() {
  if (_lines.size() == 0) return;
  const auto last = static_cast<qsizetype>(_lines.size()) - 1;
  _anchor = Pos{0, 0};
  _cursor = Pos{last, _line(last).size()};
  viewport()->update();
}

void ResultView::copy() const {
  if (_has_selection()) QGuiApplication::clipboard()->setText(selected_text());
}

int ResultView::_x_of(const QString& line, qsizetype col) const {
  return fontMetrics().horizontalAdvance(line.left(col));
}

ResultView::Pos ResultView::_hit(QPoint p) const {
  const int lh = fontMetrics().lineSpacing();
  const auto count = static_cast<qsizetype>(_lines.size());
  if (count == 0) return Pos{};
  qsizetype line = verticalScrollBar()->value() + (p.y() - MARGIN) / lh - (p.y() < MARGIN ? 1 : 0);
  line = std::clamp<qsizetype>(line, 0, count - 1);
  const QString text = _line(line);
  const int x = p.x() - MARGIN + horizontalScrollBar()->value();
  // The boundary nearest to x.
  qsizetype col = 0;
  while (col < text.size() && (_x_of(text, col) + _x_of(text, col + 1)) / 2 < x) ++col;
  return Pos{line, col};
}

void ResultView::_update_scroll_bars() {
  const QFontMetrics fm = fontMetrics();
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
  for (qsizetype i = first, row = 0; i < count && row * lh < viewport()->height(); ++i, ++row) {
    const QString line = _line(i);
    const int top = MARGIN + static_cast<int>(row) * lh;
    const int baseline = top + fm.ascent();
    painter.setPen(pal.color(QPalette::Text));
    painter.drawText(x0, baseline, line);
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
    // The focus frame, so that keyboard users see where they are.
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = pal.color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void ResultView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  _update_scroll_bars();
}

void ResultView::scrollContentsBy(int, int) { viewport()->update(); }

void ResultView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) _update_scroll_bars();
}

void ResultView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  if (event == QKeySequence::SelectAll) {
    select_all();
  } else if (event == QKeySequence::Copy) {
    copy();
  } else if (event == QKeySequence::MoveToStartOfDocument) {
    v->setValue(v->minimum());
    h->setValue(h->minimum());
  } else if (event == QKeySequence::MoveToEndOfDocument) {
    v->setValue(v->maximum());
  } else if (event == QKeySequence::MoveToStartOfLine) {
    h->setValue(h->minimum());
  } else if (event == QKeySequence::MoveToEndOfLine) {
    h->setValue(h->maximum());
  } else {
    switch (event->key()) {
      case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
      case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
      case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
      case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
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
  const Pos at = _hit(event->position().toPoint());
  if (_since_double_click.isValid() && _since_double_click.elapsed() < QApplication::doubleClickInterval() &&
      (event->position().toPoint() - _double_click_at).manhattanLength() < QApplication::startDragDistance()) {
    // A third click: the whole line.
    _anchor = Pos{at.line, 0};
    _cursor = Pos{at.line, _line(at.line).size()};
    _since_double_click.invalidate();
  } else {
    if (!(event->modifiers() & Qt::ShiftModifier)) _anchor = at;
    _cursor = at;
    _dragging = true;
  }
  viewport()->update();
}

void ResultView::mouseMoveEvent(QMouseEvent* event) {
  if (!_dragging) return;
  const QPoint p = event->position().toPoint();
  // Past the top or bottom edge the view scrolls along.
  if (p.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (p.y() > viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  _cursor = _hit(p);
  viewport()->update();
}

void ResultView::mouseReleaseEvent(QMouseEvent* event) {
  _dragging = false;
  if (_has_selection() && QGuiApplication::clipboard()->supportsSelection())
    QGuiApplication::clipboard()->setText(selected_text(), QClipboard::Selection);
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void ResultView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || _lines.size() == 0) return;
  // A number: the run of non-space characters around the click.
  const Pos at = _hit(event->position().toPoint());
  const QString line = _line(at.line);
  qsizetype from = std::min(at.col, line.size());
  qsizetype to = from;
  while (from > 0 && !line[from - 1].isSpace()) --from;
  while (to < line.size() && !line[to].isSpace()) ++to;
  _anchor = Pos{at.line, from};
  _cursor = Pos{at.line, to};
  _dragging = false;
  _since_double_click.start();
  _double_click_at = event->position().toPoint();
  viewport()->update();
}

void ResultView::contextMenuEvent(QContextMenuEvent* event) {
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
