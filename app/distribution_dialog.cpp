/*
 * Draws a distribution as a histogram and shows it in a dialog with a table of its bins, a summary
 * and a button that copies a picture. The chart keeps the Distribution, and the dialog fills its
 * table from the chart's data. Both the screen and the copied picture go through _paint, which
 * differs only in the colours it is given and expects its caller to have filled the background.
 * The plot area and the axis top are worked out afresh from the current size, font and data, so
 * bars, grid and labels share one scale.
 */
#include "distribution_dialog.h"

#include "accessibility.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lcg_app {

namespace {

constexpr int GAP = 6;  // pixels between the parts of the chart
constexpr double GRAPHICS_CONTRAST = 3;  // the least contrast of a graphic against the background

// c, or c moved toward toward until it has GRAPHICS_CONTRAST against background.
QColor with_contrast(const QColor& c, const QColor& toward, const QColor& background) {
  // Step 0 tries c itself, so a colour with enough contrast comes back unchanged. Each further
  // step moves 5% of the way, and the first that passes wins, which keeps the result as near to c
  // as the steps allow.
  for (int step = 0; step <= 20; ++step) {
    const double t = step / 20.0;
    // In 8 bits a channel, as it is painted.
    const QColor mixed(QColor::fromRgbF(static_cast<float>(c.redF() + (toward.redF() - c.redF()) * t),
                                        static_cast<float>(c.greenF() + (toward.greenF() - c.greenF()) * t),
                                        static_cast<float>(c.blueF() + (toward.blueF() - c.blueF()) * t))
                           .rgb());
    if (contrast(mixed, background) >= GRAPHICS_CONTRAST) return mixed;
  }
  // Step 20 was already toward itself, so here even toward lacks the contrast: the result is then
  // the end of the range, not a colour that meets the limit.
  return toward;
}

QString number(std::int64_t v) { return QString::number(v); }

// A round step (1, 2 or 5 times a power of ten) that cuts top into about four.
double round_step(double top) {
  // Never below 1, so that small counts do not give fractional steps. For top = 130, rough is 32.5
  // and power 10; 10 and 20 are too small, so the step is 50.
  const double rough = std::max(top / 4, 1.0);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= rough) return m * power;
  return 10 * power;
}

}  // namespace

// The WCAG contrast ratio, from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 +
// 0.05). The order of a and b does not matter, because the lighter one is always put on top.
double contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The description comes from title(), which reads _d, so _d has to be filled before the body runs.
HistogramChart::HistogramChart(Distribution d, QWidget* parent) : QWidget(parent), _d(std::move(d)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAccessibleName(QStringLiteral("分布直方图"));
  setAccessibleDescription(title());
}

QString HistogramChart::title() const {
  // Bins may differ in width when the range does not divide evenly: 10 integers in 3 bins of 3, 3
  // and 4 read "3 或 4".
  const QString widths = _d.narrowest == _d.widest ? QString::number(_d.widest)
                                                   : QStringLiteral("%1 或 %2").arg(_d.narrowest).arg(_d.widest);
  return QStringLiteral("%1 个数在 [%2, %3] 中的分布 · %4 组，每组 %5 个整数")
      .arg(_d.values)
      .arg(number(_d.lo), number(_d.hi))
      .arg(_d.bins.size())
      .arg(widths);
}

// Reads the palette at each call, so a changed theme shows at the next paint. Bars and grid lines
// are shifted toward the text colour where the theme makes them too faint.
ChartColours HistogramChart::screen_colours() const {
  const QPalette& pal = palette();
  ChartColours c;
  c.background = pal.color(QPalette::Base);
  c.ink = pal.color(QPalette::Text);
  c.bars = with_contrast(pal.color(QPalette::Highlight), c.ink, c.background);
  c.expected = c.ink;
  c.grid = with_contrast(pal.color(QPalette::Mid), c.ink, c.background);
  return c;
}

ChartColours HistogramChart::picture_colours() {
  // Black on white, as a document has it; each graphic 3:1 or more.
  return {Qt::white, QColor(40, 40, 40), QColor(70, 130, 180), QColor(200, 40, 40), QColor(148, 148, 148)};
}

// The top of the count axis: the largest actual or expected count, rounded up to a whole step, so
// both bars and line stay inside the plot. A largest value of 37 gives step 10 and top 40.
// Starting from 1 keeps it above zero when there are no bins or all counts are zero, as other
// methods divide by it.
double HistogramChart::_top_count() const {
  double top = 1;
  for (const Bin& b : _d.bins) top = std::max({top, static_cast<double>(b.count), b.expected});
  const double step = round_step(top);
  return std::ceil(top / step) * step;
}

QRectF HistogramChart::plot_rect() const {
  const QFontMetricsF fm(font());
  // Room for the title and the legend above, the count labels on the left,
  // the range's labels below.
  const double left = fm.horizontalAdvance(QString::number(static_cast<std::int64_t>(_top_count()))) + 2 * GAP;
  const double top = 2 * fm.lineSpacing() + 3 * GAP;
  const double bottom = fm.lineSpacing() + 2 * GAP;
  // The label of the upper end is centred on the plot's right edge, so half of it needs room
  // there.
  const double right = std::max(2.0 * GAP, fm.horizontalAdvance(number(_d.hi)) / 2 + GAP);
  // At least one pixel each way, so a very small widget does not give a negative plot size.
  return QRectF(left, top, std::max(1.0, width() - left - right), std::max(1.0, height() - top - bottom));
}

QRectF HistogramChart::bar_rect(std::size_t i) const {
  const QRectF plot = plot_rect();
  const Bin& b = _d.bins.at(i);
  // Both ends belong to the range, and each integer gets an equal share of the width. In [1, 10] a
  // bin of 1 to 5 runs from 0 to 5/10 of the plot, which is why its right edge is taken at last +
  // 1.
  const double integers = static_cast<double>(_d.hi - _d.lo + 1);
  const auto x_of = [&](std::int64_t v) {
    return plot.left() + plot.width() * static_cast<double>(v - _d.lo) / integers;
  };
  double x0 = x_of(b.first);
  double x1 = x_of(b.last + 1);
  if (x1 - x0 > 4) x1 -= 1;  // a gap between neighbouring bars
  const double h = plot.height() * static_cast<double>(b.count) / _top_count();
  return QRectF(x0, plot.bottom() - h, x1 - x0, h);
}

void HistogramChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const ChartColours colours = screen_colours();
  p.fillRect(rect(), colours.background);
  _paint(p, colours);
}

// Draws the chart anew at its present size rather than grabbing the screen, so the picture does
// not depend on the theme.
QImage HistogramChart::picture() const {
  const qreal ratio = devicePixelRatioF();
  QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  // The image has device pixels, but with the ratio set the painter works in the widget's logical
  // units: 600 by 300 at ratio 1.5 becomes 900 by 450 pixels with the same layout.
  image.setDevicePixelRatio(ratio);
  const ChartColours colours = picture_colours();
  image.fill(colours.background);
  QPainter p(&image);
  // A painter on an image does not start with the widget's font, while _paint measures text with
  // font(); without this, labels could be misplaced.
  p.setFont(font());
  _paint(p, colours);
  return image;
}

void HistogramChart::_paint(QPainter& p, const ChartColours& colours) const {
  p.setRenderHint(QPainter::Antialiasing);
  const QFontMetricsF fm(font());
  const QRectF plot = plot_rect();
  const double top = _top_count();
  const QColor& ink = colours.ink;
  // The expected counts' line is dashed, so that it is told from the bars by
  // more than its colour, and drawn over a band of the background, so that it
  // stands out where it crosses a bar.
  const QPen expected_pen(colours.expected, 2, Qt::DashLine, Qt::FlatCap);
  const QPen expected_band(colours.background, 5, Qt::SolidLine, Qt::FlatCap);

  // Title and legend.
  p.setPen(ink);
  // drawText takes the baseline at this point, hence the ascent added to the top of the line.
  p.drawText(QPointF(GAP, GAP + fm.ascent()), title());
  const double legend_y = GAP + fm.lineSpacing() + GAP / 2.0;
  const double box = fm.ascent() * 0.8;
  double x = GAP;
  p.fillRect(QRectF(x, legend_y + (fm.height() - box) / 2, box, box), colours.bars);
  x += box + GAP;
  p.drawText(QPointF(x, legend_y + fm.ascent()), QStringLiteral("实际个数"));
  x += fm.horizontalAdvance(QStringLiteral("实际个数")) + 3 * GAP;
  p.setPen(expected_pen);
  p.drawLine(QPointF(x, legend_y + fm.height() / 2), QPointF(x + 3 * box, legend_y + fm.height() / 2));
  x += 3 * box + GAP;
  p.setPen(ink);
  p.drawText(QPointF(x, legend_y + fm.ascent()), QStringLiteral("均匀分布时每组的期望个数"));

  // The count axis: grid lines at round steps.
  const double step = round_step(top);
  // Half a step of slack keeps the topmost line if adding up steps rounds slightly past top.
  for (double v = 0; v <= top + step / 2; v += step) {
    const double y = plot.bottom() - plot.height() * v / top;
    p.setPen(QPen(colours.grid, 1, Qt::DotLine));
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    p.setPen(ink);
    const QString label = QString::number(static_cast<std::int64_t>(v));
    p.drawText(QPointF(plot.left() - GAP - fm.horizontalAdvance(label), y + fm.ascent() / 2 - 1), label);
  }

  // Painted after the grid, so that bars cover its lines.
  for (std::size_t i = 0; i < _d.bins.size(); ++i) p.fillRect(bar_rect(i), colours.bars);

  // The expected counts, one level per bin, joined into one line.
  const double integers = static_cast<double>(_d.hi - _d.lo + 1);
  QPainterPath expected;
  // Builds a staircase: a level stretch across each bin, and a vertical joint to the next bin's
  // level. It uses the full bin width, without the gap that bar_rect leaves.
  for (std::size_t i = 0; i < _d.bins.size(); ++i) {
    const Bin& b = _d.bins[i];
    const double x0 = plot.left() + plot.width() * static_cast<double>(b.first - _d.lo) / integers;
    const double x1 = plot.left() + plot.width() * static_cast<double>(b.last + 1 - _d.lo) / integers;
    const double y = plot.bottom() - plot.height() * b.expected / top;
    if (i == 0) {
      expected.moveTo(x0, y);
    } else {
      expected.lineTo(x0, y);
    }
    expected.lineTo(x1, y);
  }
  p.setPen(expected_band);
  p.drawPath(expected);
  p.setPen(expected_pen);
  p.drawPath(expected);

  // The axes and the range's ends (and the middle, where it fits) below.
  p.setPen(QPen(ink, 1));
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  p.drawLine(plot.bottomLeft(), plot.topLeft());
  const double label_y = plot.bottom() + GAP + fm.ascent();
  const QString lo = number(_d.lo), hi = number(_d.hi);
  p.drawText(QPointF(plot.left() - fm.horizontalAdvance(lo) / 2, label_y), lo);
  p.drawText(QPointF(plot.right() - fm.horizontalAdvance(hi) / 2, label_y), hi);
  // With one or two integers there is no value strictly between the ends to label.
  if (_d.hi - _d.lo >= 2) {
    const std::int64_t mid_value = _d.lo + (_d.hi - _d.lo) / 2;
    const QString mid = number(mid_value);
    // The added 0.5 centres the label on the integer's own share of the axis: in [1, 10] the
    // middle value is 5, placed at 4.5/10 of the width.
    const double mid_x = plot.left() + plot.width() * (static_cast<double>(mid_value - _d.lo) + 0.5) / integers;
    const double half = fm.horizontalAdvance(mid) / 2;
    // Drawn only where at least 2 * GAP stays free on both sides, so it cannot run into the end
    // labels.
    if (mid_x - half > plot.left() + fm.horizontalAdvance(lo) / 2 + 2 * GAP &&
        mid_x + half < plot.right() - fm.horizontalAdvance(hi) / 2 - 2 * GAP)
      p.drawText(QPointF(mid_x - half, label_y), mid);
  }
}

DistributionDialog::DistributionDialog(Distribution d, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("数值分布"));
  // Taken before d is moved into the chart; afterwards d must not be read, and the rest of the
  // constructor uses the chart's copy.
  const std::string summary = distribution_summary(d);
  _chart = new HistogramChart(std::move(d));
  _chart->setObjectName(QStringLiteral("chart"));
  const Distribution& dist = _chart->distribution();

  // The picture's text alternative, which the keyboard reaches: one row a bin.
  _table = new QTableWidget(static_cast<int>(dist.bins.size()), 4);
  _table->setObjectName(QStringLiteral("bins"));
  _table->setHorizontalHeaderLabels(
      {QStringLiteral("组"), QStringLiteral("区间"), QStringLiteral("实际个数"), QStringLiteral("期望个数")});
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionBehavior(QAbstractItemView::SelectRows);
  _table->setTabKeyNavigation(false);  // Tab goes on to the summary and the buttons
  _table->setAccessibleName(_chart->accessibleName());
  _table->setAccessibleDescription(_chart->title());
  for (int row = 0; row < _table->rowCount(); ++row) {
    const Bin& b = dist.bins[static_cast<std::size_t>(row)];
    const QString cells[] = {QString::number(row + 1), QStringLiteral("[%1, %2]").arg(number(b.first), number(b.last)),
                             QString::number(b.count), QString::number(b.expected, 'f', 2)};
    for (int column = 0; column < 4; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table takes ownership of the item.
      _table->setItem(row, column, item);
    }
  }
  _table->resizeColumnsToContents();
  _table->horizontalHeader()->setStretchLastSection(true);

  _summary = new QLabel(QString::fromUtf8(summary.data(), static_cast<qsizetype>(summary.size())));
  _summary->setObjectName(QStringLiteral("summary"));
  _summary->setWordWrap(true);
  // Tab reaches it, and the keys select and copy its text.
  _summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Empty until a picture has been copied; its stretch in the button row keeps the buttons at the
  // right.
  _copied = new QLabel;
  _copied->setObjectName(QStringLiteral("copied"));

  auto* copy = new QPushButton(QStringLiteral("复制图片"));
  copy->setObjectName(QStringLiteral("copy_picture"));
  // Return closes the dialog wherever the focus is, this button's too.
  copy->setAutoDefault(false);
  connect(copy, &QPushButton::clicked, this, [this] { copy_picture(); });
  auto* close = new QPushButton(QStringLiteral("关闭"));
  close->setObjectName(QStringLiteral("close"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(_copied, 1);
  buttons->addWidget(copy);
  buttons->addWidget(close);
  // Installed on the dialog, so the widgets added below, made without a parent, become its
  // children and are deleted with it.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(_chart, 3);
  layout->addWidget(_table, 2);
  layout->addWidget(_summary);
  layout->addLayout(buttons);
  resize(fitting_size(this, QSize(680, 600)));
}

void DistributionDialog::copy_picture() {
  QGuiApplication::clipboard()->setImage(_chart->picture());
  _copied->setText(QStringLiteral("已复制图片到剪贴板"));
  // The label's text is set first, because the announcement repeats it.
  announce(_copied, _copied->text());
}

}  // namespace lcg_app
