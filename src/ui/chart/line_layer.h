// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsItem>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include "ui/chart/series_model.h"

namespace oribi2::ui {

// A line of a chart drawn in plot coordinates: its runs, each joined, with the points marked
// when they stand far enough apart. It maps values itself, so that it needs no series of the
// chart and breaks where its runs end.
class LineLayer : public QGraphicsItem {
 public:
  explicit LineLayer(QGraphicsItem* parent = nullptr);

  void SetRuns(LineRuns runs);
  const LineRuns& Runs() const { return runs_; }
  // The plot's rectangle in the parent's coordinates and the values at its edges.
  void SetFrame(const QRectF& plot, double x_low, double x_high, double y_low, double y_high);
  void SetPen(const QPen& pen) { pen_ = pen; }
  const QPen& Pen() const { return pen_; }
  void SetPointsVisible(bool visible);
  bool PointsVisible() const { return points_visible_; }
  // The place in the parent's coordinates of a point of values.
  QPointF Map(const PlotPoint& value) const;

  QRectF boundingRect() const override { return plot_; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
             QWidget* widget) override;

 private:
  LineRuns runs_;
  QRectF plot_;
  double x_low_ = 0, x_high_ = 1, y_low_ = 0, y_high_ = 1;
  QPen pen_;
  bool points_visible_ = false;
};

}  // namespace oribi2::ui
