// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_limits_layer.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <vector>

#include "ui/chart/channel_chart.h"
#include "ui/chart/line_layer.h"

namespace oribi2::ui {

namespace {

const QColor kYellowLimit(190, 130, 0);
const QColor kRedLimit(200, 0, 0);
constexpr double kMarkSize = 7.0;

std::size_t LineIndex(LimitJudgement band) {
  const bool low = band.side == LimitSide::kLow;
  if (band.level == LimitLevel::kRed) return low ? 0 : 3;
  return low ? 1 : 2;
}

}  // namespace

ChartLimitsLayer::ChartLimitsLayer(ChannelChart& chart) : chart_(chart) {
  QChart* c = chart_.chart();
  QAbstractAxis* axis_y = c->axes(Qt::Vertical, chart_.Series()).value(0);
  const auto attach = [&](QXYSeries* series) {
    c->addSeries(series);
    if (axis_y != nullptr) series->attachAxis(axis_y);
    series->setVisible(false);
  };
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    auto* line = new QLineSeries(this);
    const bool red = i == 0 || i == 3;
    QPen pen(red ? kRedLimit : kYellowLimit);
    pen.setWidthF(red ? 1.5 : 1.0);
    pen.setStyle(red ? Qt::SolidLine : Qt::DashLine);
    line->setPen(pen);
    attach(line);
    lines_[i] = line;
  }
  yellow_marks_ = new QScatterSeries(this);
  yellow_marks_->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
  yellow_marks_->setMarkerSize(kMarkSize);
  yellow_marks_->setPen(QPen(kYellowLimit, 1.5));
  yellow_marks_->setBrush(Qt::white);
  attach(yellow_marks_);
  red_marks_ = new QScatterSeries(this);
  red_marks_->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
  red_marks_->setMarkerSize(kMarkSize);
  red_marks_->setPen(QPen(kRedLimit, 1.0));
  red_marks_->setBrush(kRedLimit);
  attach(red_marks_);
  FollowAxis();

  // The chart draws its line again whenever its range, width, axis or data change.
  connect(&chart_, &ChannelChart::Redrawn, this, &ChartLimitsLayer::Refresh);
}

void ChartLimitsLayer::FollowAxis() {
  auto* axis =
      qobject_cast<QValueAxis*>(chart_.chart()->axes(Qt::Horizontal, chart_.Series()).value(0));
  if (axis == axis_x_) return;
  std::vector<QXYSeries*> own(lines_.begin(), lines_.end());
  own.push_back(yellow_marks_);
  own.push_back(red_marks_);
  for (QXYSeries* series : own) {
    for (QAbstractAxis* attached : series->attachedAxes()) {
      if (attached->orientation() == Qt::Horizontal) series->detachAxis(attached);
    }
    if (axis != nullptr) series->attachAxis(axis);
  }
  axis_x_ = axis;
}

void ChartLimitsLayer::Refresh() {
  FollowAxis();
  PlaceLines();
  MarkPoints();
}

ChartLimitsLayer::~ChartLimitsLayer() {
  // The chart owns the series it draws: they leave it with the layer.
  QChart* c = chart_.chart();
  for (QLineSeries* line : lines_) c->removeSeries(line);
  c->removeSeries(yellow_marks_);
  c->removeSeries(red_marks_);
}

void ChartLimitsLayer::Show(const Limits* limits, int ch) {
  limits_ = limits != nullptr && limits->Has(ch) ? limits : nullptr;
  ch_ = ch;
  Refresh();
}

QLineSeries* ChartLimitsLayer::Line(LimitJudgement band) const { return lines_[LineIndex(band)]; }

QList<QPointF> ChartLimitsLayer::MarkedPoints(LimitLevel level) const {
  return (level == LimitLevel::kRed ? red_marks_ : yellow_marks_)->points();
}

void ChartLimitsLayer::PlaceLines() {
  const double low = axis_x_ != nullptr ? axis_x_->min() : 0;
  const double high = axis_x_ != nullptr ? axis_x_->max() : 1;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::optional<double> limit =
        limits_ != nullptr ? limits_->Of(ch_).At(i) : std::nullopt;
    lines_[i]->setVisible(limit.has_value());
    if (limit) lines_[i]->replace(QList<QPointF>{{low, *limit}, {high, *limit}});
  }
}

void ChartLimitsLayer::MarkPoints() {
  QList<QPointF> yellow;
  QList<QPointF> red;
  if (limits_ != nullptr) {
    const LimitMarks marks = MarkLimits(chart_.FirstLayer()->Runs(), *limits_, ch_);
    for (const PlotPoint& p : marks.yellow) yellow.append(QPointF(p.x, p.y));
    for (const PlotPoint& p : marks.red) red.append(QPointF(p.x, p.y));
  }
  yellow_marks_->replace(yellow);
  red_marks_->replace(red);
  yellow_marks_->setVisible(!yellow.isEmpty());
  red_marks_->setVisible(!red.isEmpty());
}

}  // namespace oribi2::ui
