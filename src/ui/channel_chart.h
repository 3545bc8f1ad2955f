// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QCategoryAxis;
class QGraphicsLineItem;
class QGraphicsPolygonItem;
class QLineSeries;
class QRubberBand;
class QValueAxis;

namespace oribi2::ui {

// Points to draw for `values` (point i at x = i + 1) on a plot `columns` pixels wide: all of
// them when they are few, else for every column its first, lowest, highest and last point in
// record order, so every peak and dip still shows.
QList<QPointF> ReducePoints(const std::vector<double>& values, int columns);
// The same for the values at indexes `begin` to `end` - 1 only.
QList<QPointF> ReducePoints(const std::vector<double>& values, std::int64_t begin, std::int64_t end,
                            int columns);

// The chart of one channel over the records of a batch: one line series whose point i is the
// value of record i. It keeps the full data, one copy of the values, and draws the records in
// its visible range: the wheel zooms around the pointer, a drag with the left button zooms to
// the band it draws, a drag with the middle button (or Shift and the left) pans, a double click
// or Home shows the whole batch. A click names the nearest record; a thin line marks the
// record on show, or a mark at the plot's edge the side where it lies outside the range. Other
// keys go on to the window.
class ChannelChart : public QChartView {
  Q_OBJECT

 public:
  explicit ChannelChart(QWidget* parent = nullptr);

  // Replaces the whole chart and shows all of it; `values[i - 1]` is the value of row i.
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

  // The records shown, as a range of the record axis; the value axis fits their values.
  void ShowRange(double low, double high);
  void ShowWholeBatch();
  double VisibleLow() const { return view_low_; }
  double VisibleHigh() const { return view_high_; }
  bool Zoomed() const;
  // One wheel step at `view_pos`: `steps` > 0 zooms in, < 0 out; the record under the pointer
  // stays under it.
  void ZoomAt(const QPoint& view_pos, double steps);
  // Moves the visible range by `pixels` of the plot (positive: towards later records).
  void PanBy(double pixels);

  // The record axis at a point of the view, and the record nearest to it (0 when the chart is
  // empty).
  double RecordAxisAt(const QPoint& view_pos) const;
  std::int64_t RecordAt(const QPoint& view_pos) const;
  // The view's horizontal pixel of a place on the record axis.
  double ViewXOf(double record) const;

  // The thin line at record n (0: none); not drawn while n is outside the visible range.
  void SetMarker(std::int64_t n);
  std::int64_t Marker() const { return marker_record_; }
  bool MarkerShown() const;
  QGraphicsLineItem* MarkerLine() const { return marker_; }
  // Where the edge mark stands: at neither edge while the marker shows or there is none.
  enum class EdgeMark { kNone, kLeft, kRight };
  EdgeMark EdgeMarkShown() const;
  QGraphicsPolygonItem* EdgeMarkItem() const { return edge_mark_; }

  // The channel's label and unit, shown only in pictures of the chart.
  void SetCaption(const QString& caption, const QString& unit);
  const QString& Caption() const { return caption_; }
  const QString& Unit() const { return unit_; }
  // The chart as on screen, with the caption as its title and the unit as the value axis's
  // title, drawn into `target` of `painter`.
  void PaintPicture(QPainter& painter, const QRectF& target);

  QLineSeries* Series() const { return series_; }
  qsizetype DrawnPointCount() const;
  // The value axis's labels, bottom to top: general number texts of round values.
  QStringList ValueLabels() const;

 signals:
  // A click without a drag, on the plot: the record nearest to it. The second click of a double
  // click names the record marked before the first again.
  void RecordClicked(std::int64_t record);

 protected:
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Drag { kNone, kPending, kBand, kPan };

  // The whole batch's range on the record axis.
  double FullLow() const;
  double FullHigh() const;
  void Redraw();
  void PlaceMarker();
  void SetXAxis(double low, double high, double interval);
  // Round values over [low, high], each labelled with its general number text.
  void SetValueAxis(double low, double high);

  std::vector<double> values_;
  QLineSeries* series_;
  QValueAxis* axis_x_;
  QCategoryAxis* axis_y_;
  QGraphicsLineItem* marker_;
  QGraphicsPolygonItem* edge_mark_;
  QRubberBand* band_;
  char separator_ = '.';
  QString caption_;
  QString unit_;
  double view_low_ = 0;
  double view_high_ = 1;
  std::int64_t marker_record_ = 0;
  Drag drag_ = Drag::kNone;
  QPoint press_pos_;
  // The marked record before the latest click moved it; 0 when no click moved it.
  std::int64_t marker_before_click_ = 0;
  QPoint last_pos_;
};

}  // namespace oribi2::ui
