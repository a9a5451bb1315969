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
QT_END_NAMESPACE

namespace lcg_app {

// The histogram, painted on demand with QPainter in the widget's font, so it
// is as sharp as the screen at any scale.
class HistogramChart : public QWidget {
 public:
  explicit HistogramChart(Distribution d, QWidget* parent = nullptr);
  const Distribution& distribution() const { return _d; }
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
  void _paint(QPainter& p) const;
  double _top_count() const;  // the y axis's top, a round number

  Distribution _d;
};

class DistributionDialog : public QDialog {
 public:
  DistributionDialog(Distribution d, QWidget* parent = nullptr);
  HistogramChart* chart() const { return _chart; }
  QLabel* summary() const { return _summary; }
  // Puts the chart's picture on the clipboard.
  void copy_picture();

 private:
  HistogramChart* _chart;
  QLabel* _summary;
  QLabel* _copied;
};

}  // namespace lcg_app
