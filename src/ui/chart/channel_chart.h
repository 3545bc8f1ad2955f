// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "decoding/telemetry_record.h"
#include "limits/limits.h"
#include "ui/chart/range_statistics.h"
#include "ui/chart/series_model.h"
#include "ui/common/time_display.h"
#include "ui/chart/time_line.h"

class QCategoryAxis;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QGraphicsPolygonItem;
class QLineSeries;
class QRubberBand;
class QValueAxis;

namespace oribi2::ui {

class ChartLimitsLayer;
class LineLayer;

// The chart of one channel over the records of a batch, point i the value of record i, drawn
// from its series model: the line of the records in its visible range, reduced to what the
// plot's pixels can show. It keeps one copy of the values.// The wheel zooms around the pointer, a drag with the left button zooms to
// the band it draws, a drag with the middle button (or Shift and the left) pans, a double click
// or Home shows the whole batch. A click names the nearest record; a thin line marks the
// record on show, or a mark at the plot's edge the side where it lies outside the range. Other
// keys go on to the window.
class ChannelChart : public QChartView {
  Q_OBJECT

 public:
  explicit ChannelChart(QWidget* parent = nullptr);
  ~ChannelChart() override;

  // Replaces the whole chart and shows all of it; `values[i - 1]` is the value of row i.
  void SetRows(std::vector<double> values);
  // The time of each row, `times[i - 1]` that of row i: for the readout and the time axis.
  // Set before the rows they belong to.
  void SetTimes(std::vector<RecordTime> times) { model_.SetTimes(std::move(times)); }
  // How times are written (zone shown); redraws.
  void SetTimeDisplay(const TimeDisplay& display);
  const TimeDisplay& Times() const { return time_display_; }

  // The horizontal axis: record number (the default) or reception time. On the time axis only
  // records with a reception stamp are drawn, in time order, and a gap much longer than the
  // usual interval between beacons breaks the line; the axis title says how many records were
  // left out. Switching shows the whole batch.
  using Axis = SeriesModel::Axis;
  void SetAxis(Axis axis);
  Axis HorizontalAxis() const { return model_.HorizontalAxis(); }
  const TimeLine& Line() const { return model_.Line(); }
  const SeriesModel& Model() const { return model_; }
  // The time axis's labels and title as last drawn (empty on the record axis).
  const std::vector<QString>& TimeLabels() const { return time_labels_; }
  QString TimeAxisTitle() const;

  // A second channel on the same chart, with its own value axis on the right; both channels
  // are then named with their units above the plot. Removing it leaves the chart as before.
  void SetSecondRows(std::vector<double> values, const QString& caption, const QString& unit);
  void RemoveSecond();
  bool HasSecond() const { return model_.HasSecond(); }
  const QString& SecondCaption() const { return second_caption_; }
  // The lines drawn: the first channel's and the second's.
  LineLayer* FirstLayer() const { return first_layer_; }
  LineLayer* SecondLayer() const { return second_layer_; }
  QStringList SecondValueLabels() const;

  // Statistics of each charted channel (0: the first, 1: the second) over the records in
  // view, and the lines that show them above the plot.
  Statistics ViewStatistics(int which) const;
  QStringList StatisticsLines() const;
  // Adds rows after the last, with their times and, while there is a second channel, its
  // values. The range in view stays where it is, unless it ended at the last row: then it
  // scrolls with the new rows, keeping its width (or stays the whole chart).
  void AppendRows(const std::vector<double>& values, const std::vector<RecordTime>& times,
                  const std::vector<double>& second_values);
  void SetDecimalSeparator(char separator) { separator_ = separator; }

  std::int64_t RowCount() const { return model_.RowCount(); }
  // Row i, 1 <= i <= RowCount(): its value, the value as general number text, its label.
  double Value(std::int64_t i) const { return model_.Value(i); }
  QString Data(std::int64_t i) const;
  QString RowLabel(std::int64_t i) const { return QString::number(i); }

  // Tooltip text for a point of the view: "record N: value" for the record nearest to it
  // inside the plot, then the second channel's value and the record's time, each on a line of
  // its own; else the chart's own tooltip text.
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

  // The channel's limits drawn over the chart (null: none), for channel `ch` charted now.
  void ShowLimits(const Limits* limits, int ch);
  const ChartLimitsLayer& LimitsLayer() const { return *limits_layer_; }

  // A series without points that ties the axes to the plot: for mapping values to places.
  QLineSeries* Series() const { return series_; }
  // The first channel's points drawn, in order.
  qsizetype DrawnPointCount() const;
  QList<QPointF> DrawnPoints() const;
  // The value axis's labels, bottom to top: general number texts of round values.
  QStringList ValueLabels() const;

 signals:
  // A click without a drag, on the plot: the record nearest to it. The second click of a double
  // click names the record marked before the first again.
  void RecordClicked(std::int64_t record);
  // The lines were drawn again: another range, width or data.
  void Redrawn();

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
  void SetValueAxis(QCategoryAxis* axis, double low, double high);
  // The line `which` (0: first, 1: second) reduced for the range shown, and its value axis.
  void RedrawLine(int which);
  int Columns() const;
  // The second channel's axis and line leave the chart.
  void HideSecond();
  void PlaceLayers();
  void ShowStatistics();
  void SetTimeTicks();
  // The view's places on the axis shown: [first, end).
  std::pair<std::int64_t, std::int64_t> InView() const { return model_.InView(view_low_, view_high_); }

  SeriesModel model_;
  TimeDisplay time_display_;
  QString second_caption_;
  QString second_unit_;
  QCategoryAxis* time_axis_;
  QCategoryAxis* axis_y2_;
  LineLayer* first_layer_ = nullptr;
  LineLayer* second_layer_ = nullptr;
  std::unique_ptr<ChartLimitsLayer> limits_layer_;
  std::array<QGraphicsSimpleTextItem*, 2> statistics_items_{};
  std::vector<QString> time_labels_;
  QString time_title_;
  int top_margin_ = 0;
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
