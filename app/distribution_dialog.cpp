#include "distribution_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lcg_app {

namespace {

const QColor BAR_COLOR(70, 130, 180);
const QColor EXPECTED_COLOR(200, 40, 40);
constexpr int GAP = 6;  // pixels between the parts of the chart

QString number(std::int64_t v) { return QString::number(v); }

// A round step (1, 2 or 5 times a power of ten) that cuts top into about four.
double round_step(double top) {
  const double rough = std::max(top / 4, 1.0);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= rough) return m * power;
  return 10 * power;
}

}  // namespace

HistogramChart::HistogramChart(Distribution d, QWidget* parent) : QWidget(parent), _d(std::move(d)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAccessibleName(QStringLiteral("分布直方图"));
}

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
  const double right = std::max(2.0 * GAP, fm.horizontalAdvance(number(_d.hi)) / 2 + GAP);
  return QRectF(left, top, std::max(1.0, width() - left - right), std::max(1.0, height() - top - bottom));
}

QRectF HistogramChart::bar_rect(std::size_t i) const {
  const QRectF plot = plot_rect();
  const Bin& b = _d.bins.at(i);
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
  p.fillRect(rect(), Qt::white);
  _paint(p);
}

QImage HistogramChart::picture() const {
  const qreal ratio = devicePixelRatioF();
  QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font());
  _paint(p);
  return image;
}

void HistogramChart::_paint(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  const QFontMetricsF fm(font());
  const QRectF plot = plot_rect();
  const double top = _top_count();
  const QColor ink(40, 40, 40);

  // Title and legend.
  const QString widths = _d.narrowest == _d.widest ? QString::number(_d.widest)
                                                     : QStringLiteral("%1 或 %2").arg(_d.narrowest).arg(_d.widest);
  const QString title = QStringLiteral("%1 个数在 [%2, %3] 中的分布 · %4 组，每组 %5 个整数")
                            .arg(_d.values)
                            .arg(number(_d.lo), number(_d.hi))
                            .arg(_d.bins.size())
                            .arg(widths);
  p.setPen(ink);
  p.drawText(QPointF(GAP, GAP + fm.ascent()), title);
  const double legend_y = GAP + fm.lineSpacing() + GAP / 2.0;
  const double box = fm.ascent() * 0.8;
  double x = GAP;
  p.fillRect(QRectF(x, legend_y + (fm.height() - box) / 2, box, box), BAR_COLOR);
  x += box + GAP;
  p.drawText(QPointF(x, legend_y + fm.ascent()), QStringLiteral("实际个数"));
  x += fm.horizontalAdvance(QStringLiteral("实际个数")) + 3 * GAP;
  p.setPen(QPen(EXPECTED_COLOR, 2));
  p.drawLine(QPointF(x, legend_y + fm.height() / 2), QPointF(x + 3 * box, legend_y + fm.height() / 2));
  x += 3 * box + GAP;
  p.setPen(ink);
  p.drawText(QPointF(x, legend_y + fm.ascent()), QStringLiteral("均匀分布时每组的期望个数"));

  // The count axis: grid lines at round steps.
  const double step = round_step(top);
  for (double v = 0; v <= top + step / 2; v += step) {
    const double y = plot.bottom() - plot.height() * v / top;
    p.setPen(QPen(QColor(225, 225, 225), 1));
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    p.setPen(ink);
    const QString label = QString::number(static_cast<std::int64_t>(v));
    p.drawText(QPointF(plot.left() - GAP - fm.horizontalAdvance(label), y + fm.ascent() / 2 - 1), label);
  }

  for (std::size_t i = 0; i < _d.bins.size(); ++i) p.fillRect(bar_rect(i), BAR_COLOR);

  // The expected counts, one level per bin, joined into one line.
  const double integers = static_cast<double>(_d.hi - _d.lo + 1);
  QPainterPath expected;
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
  p.setPen(QPen(EXPECTED_COLOR, 2));
  p.drawPath(expected);

  // The axes and the range's ends (and the middle, where it fits) below.
  p.setPen(QPen(ink, 1));
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  p.drawLine(plot.bottomLeft(), plot.topLeft());
  const double label_y = plot.bottom() + GAP + fm.ascent();
  const QString lo = number(_d.lo), hi = number(_d.hi);
  p.drawText(QPointF(plot.left() - fm.horizontalAdvance(lo) / 2, label_y), lo);
  p.drawText(QPointF(plot.right() - fm.horizontalAdvance(hi) / 2, label_y), hi);
  if (_d.hi - _d.lo >= 2) {
    const std::int64_t mid_value = _d.lo + (_d.hi - _d.lo) / 2;
    const QString mid = number(mid_value);
    const double mid_x = plot.left() + plot.width() * (static_cast<double>(mid_value - _d.lo) + 0.5) / integers;
    const double half = fm.horizontalAdvance(mid) / 2;
    if (mid_x - half > plot.left() + fm.horizontalAdvance(lo) / 2 + 2 * GAP &&
        mid_x + half < plot.right() - fm.horizontalAdvance(hi) / 2 - 2 * GAP)
      p.drawText(QPointF(mid_x - half, label_y), mid);
  }
}

DistributionDialog::DistributionDialog(Distribution d, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("数值分布"));
  const std::string summary = distribution_summary(d);
  _chart = new HistogramChart(std::move(d));
  _chart->setObjectName(QStringLiteral("chart"));
  _summary = new QLabel(QString::fromUtf8(summary.data(), static_cast<qsizetype>(summary.size())));
  _summary->setObjectName(QStringLiteral("summary"));
  _summary->setWordWrap(true);
  _summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _copied = new QLabel;
  _copied->setObjectName(QStringLiteral("copied"));

  auto* copy = new QPushButton(QStringLiteral("复制图片"));
  copy->setObjectName(QStringLiteral("copy_picture"));
  connect(copy, &QPushButton::clicked, this, [this] { copy_picture(); });
  auto* close = new QPushButton(QStringLiteral("关闭"));
  close->setObjectName(QStringLiteral("close"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(_copied, 1);
  buttons->addWidget(copy);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(_chart, 1);
  layout->addWidget(_summary);
  layout->addLayout(buttons);
  resize(680, 480);
}

void DistributionDialog::copy_picture() {
  QGuiApplication::clipboard()->setImage(_chart->picture());
  _copied->setText(QStringLiteral("已复制图片到剪贴板"));
}

}  // namespace lcg_app
