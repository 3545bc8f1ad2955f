#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace oribi2::ui {

// Points to draw for `values` (point i at x = i + 1) on a plot `columns` pixels wide: all of
// them when they are few, else for every column its first, lowest, highest and last point in
// record order, so every peak and dip still shows.
QList<QPointF> ReducePoints(const std::vector<double>& values, int columns);

// The chart of one channel over the records of a batch: one line series whose point i is the
// value of record i. It keeps the full data: the rows, their labels and their value texts.
class ChannelChart : public QChartView {
  Q_OBJECT

 public:
  explicit ChannelChart(QWidget* parent = nullptr);

  // Replaces the whole chart; `values[i - 1]` is the value of row i.
  void SetRows(std::vector<double> values);
  void SetDecimalSeparator(char separator) { separator_ = separator; }

  std::int64_t RowCount() const { return static_cast<std::int64_t>(values_.size()); }
  // Row i, 1 <= i <= RowCount(): its value, the value as general number text, its label.
  double Value(std::int64_t i) const { return values_[static_cast<std::size_t>(i - 1)]; }
  QString Data(std::int64_t i) const;
  QString RowLabel(std::int64_t i) const { return QString::number(i); }

  // Tooltip text for a point of the view: "record N: value" for the record nearest to it
  // inside the plot, else the chart's own tooltip text.
  QString HoverText(const QPoint& view_pos) const;

  QLineSeries* Series() const { return series_; }
  qsizetype DrawnPointCount() const;
  // The value axis's labels, bottom to top: general number texts of round values.
  QStringList ValueLabels() const;

 protected:
  bool viewportEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void SetXAxis(double low, double high, double interval);
  // Round values over [low, high], each labelled with its general number text.
  void SetValueAxis(double low, double high);

  std::vector<double> values_;
  QLineSeries* series_;
  QValueAxis* axis_x_;
  QCategoryAxis* axis_y_;
  char separator_ = '.';
};

}  // namespace oribi2::ui
