// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_limits_layer.h"

#include <QChart>
#include <QGraphicsItem>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QValueAxis>
#include <vector>

#include "ui/chart/channel_chart.h"
#include "ui/chart/line_layer.h"

namespace oribi2::ui {

namespace {

const QColor kYellowLimit(190, 130, 0);
const QColor kRedLimit(200, 0, 0);
constexpr double kMarkSize = 7.0;

// Maps a band to its slot in `lines_`: red low 0, yellow low 1, yellow high 2, red high 3. This is
// the same index PlaceLines passes to At(i), and the constructor styles slots 0 and 3 as red.
std::size_t LineIndex(LimitJudgement band) {
  const bool low = band.side == LimitSide::kLow;
  if (band.level == LimitLevel::kRed) return low ? 0 : 3;
  return low ? 1 : 2;
}

}  // namespace

// The marks of the points outside the limits, drawn in the plot over the chart's lines and
// their point dots: a hollow triangle in a yellow band, a filled diamond beyond a red limit.
class LimitMarksItem : public QGraphicsItem {
 public:
  // The item keeps a reference to the chart's first LineLayer and maps every mark through it, so
  // marks land exactly where that layer draws its points.
  LimitMarksItem(const LineLayer& line, QGraphicsItem* parent)
      : QGraphicsItem(parent), line_(line) {
    // Above both lines (500, 501), below the edge marks and the statistics (1000).
    setZValue(700);
  }

  void Set(std::vector<PlotPoint> yellow, std::vector<PlotPoint> red) {
    prepareGeometryChange();
    yellow_ = std::move(yellow);
    red_ = std::move(red);
    update();
  }
  const std::vector<PlotPoint>& Points(LimitLevel level) const {
    return level == LimitLevel::kRed ? red_ : yellow_;
  }

  // The line's plot rectangle grows by kMarkSize on every side, so a mark centred on the plot's
  // edge, reaching half a mark beyond it, is still repainted and not clipped away.
  QRectF boundingRect() const override {
    const double m = kMarkSize;
    return line_.boundingRect().adjusted(-m, -m, m, m);
  }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(line_.boundingRect().adjusted(-kMarkSize, -kMarkSize, kMarkSize,
                                                       kMarkSize));
    // Each mark is kMarkSize (7) across. For example, a point mapped to (100, 50) gives a triangle
    // with corners (100, 46.5), (103.5, 53.5) and (96.5, 53.5).
    const double h = kMarkSize / 2;
    painter->setPen(QPen(kYellowLimit, 1.5));
    // The white fill hides the line under each triangle, so it reads as hollow against the plot.
    painter->setBrush(Qt::white);
    for (const PlotPoint& p : yellow_) {
      const QPointF c = line_.Map(p);
      const QPointF triangle[] = {{c.x(), c.y() - h}, {c.x() + h, c.y() + h},
                                  {c.x() - h, c.y() + h}};
      painter->drawPolygon(triangle, 3);
    }
    painter->setPen(QPen(kRedLimit, 1.0));
    painter->setBrush(kRedLimit);
    for (const PlotPoint& p : red_) {
      const QPointF c = line_.Map(p);
      const QPointF diamond[] = {{c.x(), c.y() - h}, {c.x() + h, c.y()}, {c.x(), c.y() + h},
                                 {c.x() - h, c.y()}};
      painter->drawPolygon(diamond, 4);
    }
  }

 private:
  const LineLayer& line_;
  std::vector<PlotPoint> yellow_;
  std::vector<PlotPoint> red_;
};

// All four limit lines share the vertical axis of the chart's main series, so limits use the same
// value scale as the data. They start hidden, and PlaceLines shows only those with a limit.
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
  // The marks are a child of the chart item and are drawn over FirstLayer. Calling FollowAxis at
  // once attaches the lines to the horizontal axis shown now.
  marks_ = new LimitMarksItem(*chart_.FirstLayer(), c);
  FollowAxis();

  // The chart draws its line again whenever its range, width, axis or data change.
  connect(&chart_, &ChannelChart::Redrawn, this, &ChartLimitsLayer::Refresh);
}

// The chart can swap its horizontal axis, for example between record and time. The lines drop
// whichever horizontal axis they had and take the new one; an unchanged axis returns at once, and
// an axis that is not a QValueAxis leaves them with none.
void ChartLimitsLayer::FollowAxis() {
  auto* axis =
      qobject_cast<QValueAxis*>(chart_.chart()->axes(Qt::Horizontal, chart_.Series()).value(0));
  if (axis == axis_x_) return;
  std::vector<QXYSeries*> own(lines_.begin(), lines_.end());
  for (QXYSeries* series : own) {
    for (QAbstractAxis* attached : series->attachedAxes()) {
      if (attached->orientation() == Qt::Horizontal) series->detachAxis(attached);
    }
    if (axis != nullptr) series->attachAxis(axis);
  }
  axis_x_ = axis;
}

void ChartLimitsLayer::Refresh() {
  // The axis is followed first so that PlaceLines spans the current axis's range; marks come last,
  // from the runs just drawn.
  FollowAxis();
  PlaceLines();
  MarkPoints();
}

ChartLimitsLayer::~ChartLimitsLayer() {
  // The chart owns the series it draws: they leave it with the layer.
  QChart* c = chart_.chart();
  // Removing the series takes them out of the chart before the layer, their QObject parent, goes.
  // The marks item belongs to the chart item, so it is deleted here by hand.
  for (QLineSeries* line : lines_) c->removeSeries(line);
  delete marks_;
}

void ChartLimitsLayer::Show(const Limits* limits, int ch) {
  // Limits that do not cover `ch` count as none, which hides every line and clears the marks.
  limits_ = limits != nullptr && limits->Has(ch) ? limits : nullptr;
  ch_ = ch;
  Refresh();
}

QLineSeries* ChartLimitsLayer::Line(LimitJudgement band) const { return lines_[LineIndex(band)]; }

QList<QPointF> ChartLimitsLayer::MarkedPoints(LimitLevel level) const {
  QList<QPointF> points;
  for (const PlotPoint& p : marks_->Points(level)) points.append(QPointF(p.x, p.y));
  return points;
}

double ChartLimitsLayer::MarksZValue() const { return marks_->zValue(); }

void ChartLimitsLayer::PlaceLines() {
  // Without a value axis, the lines span 0 to 1.
  const double low = axis_x_ != nullptr ? axis_x_->min() : 0;
  const double high = axis_x_ != nullptr ? axis_x_->max() : 1;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::optional<double> limit =
        limits_ != nullptr ? limits_->Of(ch_).At(i) : std::nullopt;
    lines_[i]->setVisible(limit.has_value());
    // Each line is two points at the axis's current minimum and maximum, so it crosses the visible
    // width; Refresh places them again on every redraw, following zoom and scroll.
    if (limit) lines_[i]->replace(QList<QPointF>{{low, *limit}, {high, *limit}});
  }
}

void ChartLimitsLayer::MarkPoints() {
  // With no limits, the marks are emptied so that none remain from the previous channel.
  if (limits_ == nullptr) {
    marks_->Set({}, {});
    return;
  }
  // Marks come from the runs the first layer draws, not from every record, so each mark sits on a
  // drawn point.
  LimitMarks marks = MarkLimits(chart_.FirstLayer()->Runs(), *limits_, ch_);
  marks_->Set(std::move(marks.yellow), std::move(marks.red));
}

}  // namespace oribi2::ui
