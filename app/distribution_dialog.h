// The distribution dialog: a histogram of a run's values with the count that
// a uniform draw expects per bin, the χ² test's result in words, and a button
// that copies the picture.
#pragma once

#include <QDialog>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include "distribution.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
class QTableWidget;
QT_END_NAMESPACE

namespace lcg_app {

// The colours of a chart: its background, its text and axes, the bars, the
// expected counts' (dashed) line and the grid.
struct ChartColours {
  QColor background, ink, bars, expected, grid;
};

// The contrast ratio of two colours, 1 to 21, as WCAG defines it.
double contrast(const QColor& a, const QColor& b);

// The histogram, painted on demand with QPainter in the widget's font, so it
// is as sharp as the screen at any scale. On screen it takes its colours from
// the palette (a high-contrast or dark one too), with every graphic at least
// 3:1 against the background; its copied picture keeps a white background
// for documents.
class HistogramChart : public QWidget {
 public:
  explicit HistogramChart(Distribution d, QWidget* parent = nullptr);
  const Distribution& distribution() const { return _d; }
  // The title line over the chart, also the chart's accessible description.
  QString title() const;
  // The colours painted on screen under the widget's palette, and those of
  // the picture.
  ChartColours screen_colours() const;
  static ChartColours picture_colours();
  // Where bin i's bar is painted, and the rectangle the bars stand in.
  QRectF bar_rect(std::size_t i) const;
  QRectF plot_rect() const;
  // The picture at the screen's pixel density, with a white background.
  QImage picture() const;
  QSize sizeHint() const override { return {640, 320}; }
  QSize minimumSizeHint() const override { return {400, 220}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _paint(QPainter& p, const ChartColours& colours) const;
  double _top_count() const;  // the y axis's top, a round number

  Distribution _d;
};

class DistributionDialog : public QDialog {
 public:
  DistributionDialog(Distribution d, QWidget* parent = nullptr);
  HistogramChart* chart() const { return _chart; }
  QLabel* summary() const { return _summary; }
  // The chart as a table, one row a bin: 组, 区间, 实际个数, 期望个数.
  QTableWidget* table() const { return _table; }
  // Puts the chart's picture on the clipboard.
  void copy_picture();

 private:
  HistogramChart* _chart;
  QTableWidget* _table;
  QLabel* _summary;
  QLabel* _copied;
};

}  // namespace lcg_app
