// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/line_layer.h"

#include <QPainter>
#include <QPolygonF>
#include <utility>

namespace oribi2::ui {

namespace {
constexpr double kPointRadius = 2.5;
}  // namespace

LineLayer::LineLayer(QGraphicsItem* parent) : QGraphicsItem(parent) {}

void LineLayer::SetRuns(LineRuns runs) {
  runs_ = std::move(runs);
  // Runs do not change the bounding rectangle, which is plot_, so only a repaint is needed.
  update();
}

void LineLayer::SetFrame(const QRectF& plot, double x_low, double x_high, double y_low,
                         double y_high) {
  // The geometry is reported as changing only when the plot rectangle moves, because boundingRect
  // returns plot_.
  if (plot != plot_) prepareGeometryChange();
  plot_ = plot;
  x_low_ = x_low;
  x_high_ = x_high;
  y_low_ = y_low;
  y_high_ = y_high;
  update();
}

void LineLayer::SetPointsVisible(bool visible) {
  if (visible == points_visible_) return;
  points_visible_ = visible;
  update();
}

// The mapping is linear: x runs from the plot's left edge, y from its bottom edge upward. For
// example, left 10, width 200 and x range 0 to 100 place x = 25 at 10 + 0.25 × 200 = 60; a span of
// zero or less puts values at the middle.
QPointF LineLayer::Map(const PlotPoint& value) const {
  const double x_span = x_high_ - x_low_;
  const double y_span = y_high_ - y_low_;
  return QPointF(plot_.left() + (x_span > 0 ? (value.x - x_low_) / x_span : 0.5) * plot_.width(),
                 plot_.bottom() -
                     (y_span > 0 ? (value.y - y_low_) / y_span : 0.5) * plot_.height());
}

void LineLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (runs_.runs.empty() || plot_.isEmpty()) return;
  // Saving and restoring keeps this layer's pen, brush and clip from leaking into items painted
  // later.
  painter->save();
  // The clip is widened by the dot radius, so dots on the plot's edge are drawn whole.
  painter->setClipRect(plot_.adjusted(-kPointRadius, -kPointRadius, kPointRadius, kPointRadius));
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(pen_);
  QPolygonF mapped;
  // Each run is drawn as its own polyline, so gaps between runs stay open.
  for (const std::vector<PlotPoint>& run : runs_.runs) {
    mapped.resize(static_cast<qsizetype>(run.size()));
    for (std::size_t i = 0; i < run.size(); ++i) mapped[static_cast<qsizetype>(i)] = Map(run[i]);
    if (mapped.size() == 1) {
      // A run of one point is a dot, not nothing.
      painter->setBrush(pen_.color());
      painter->drawEllipse(mapped.front(), 1.5, 1.5);
    } else {
      painter->drawPolyline(mapped);
    }
    // The dots go over their run's line, in the pen's colour.
    if (points_visible_) {
      painter->setBrush(pen_.color());
      for (const QPointF& p : mapped) painter->drawEllipse(p, kPointRadius, kPointRadius);
    }
  }
  painter->restore();
}

}  // namespace oribi2::ui
