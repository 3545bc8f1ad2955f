// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <array>

#include "limits/limits.h"

class QLineSeries;
class QValueAxis;

namespace oribi2::ui {

class ChannelChart;
class LimitMarksItem;

// Draws the charted channel's limits over the chart: each limit as a horizontal line (yellow
// ones dashed, red ones solid and wider) and every point drawn outside the limits marked (a
// hollow triangle in a yellow band, a filled diamond beyond a red limit), so that shape and
// pattern tell the bands apart without their colours. It marks the points the chart draws, on
// the record axis or the time axis, and the chart keeps each pixel column's lowest and highest
// value however many records share it: every column holding a value outside the limits shows
// one marked. The marks are drawn above the line and its point dots, whatever the zoom.
class ChartLimitsLayer : public QObject {
  Q_OBJECT

 public:
  // `chart` must outlive the layer.
  explicit ChartLimitsLayer(ChannelChart& chart);
  ~ChartLimitsLayer() override;

  // The limits to draw (null: none) for channel `ch` charted now.
  void Show(const Limits* limits, int ch);

  // Limit lines drawn: yellow_low, yellow_high, red_low, red_high, hidden when not given.
  QLineSeries* Line(LimitJudgement band) const;
  // The marked points of a band level (kYellow or kRed).
  QList<QPointF> MarkedPoints(LimitLevel level) const;
  // Where the marks are drawn among the chart's items: above the lines' points.
  double MarksZValue() const;

 private:
  // Everything again, on whichever horizontal axis the chart shows now.
  void Refresh();
  void FollowAxis();
  void MarkPoints();
  void PlaceLines();

  ChannelChart& chart_;
  QValueAxis* axis_x_ = nullptr;
  const Limits* limits_ = nullptr;
  int ch_ = 0;
  // red_low, yellow_low, yellow_high, red_high, as the limits file orders them.
  std::array<QLineSeries*, 4> lines_{};
  LimitMarksItem* marks_ = nullptr;
};

}  // namespace oribi2::ui
