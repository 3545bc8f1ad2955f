// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsItem>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace oribi2::ui {

// A gap narrower than this many pixels cannot be seen as a break: the line joins across it.
inline constexpr double kLeastGapPixels = 2.0;

// Points of a line to draw on a plot `columns` pixels wide showing [low, high] horizontally.
// Each run is drawn joined; runs are apart by a gap that breaks the line.
struct LineRuns {
  std::vector<QPolygonF> runs;
  // The lowest and highest value drawn inside [low, high]; low > high when none is.
  double low_value = std::numeric_limits<double>::infinity();
  double high_value = -std::numeric_limits<double>::infinity();
  std::int64_t count = 0;  // points drawn
};

// Points `first` to `end` - 1 at x_of(k), y_of(k) (x ascending), broken where
// breaks_before(k): in every pixel column, its first, lowest, highest and last point in order,
// so every peak and dip still shows. Points outside [low, high] are taken as they come: the
// caller passes one on each side, so that the line runs on to the plot's edges.
template <typename X, typename Y, typename Breaks>
LineRuns ReduceRuns(std::int64_t first, std::int64_t end, X x_of, Y y_of, Breaks breaks_before,
                    double low, double high, int columns) {
  LineRuns out;
  if (end <= first || !(high > low)) return out;
  columns = std::max(columns, 1);
  const double scale = columns / (high - low);
  QPolygonF* run = nullptr;
  std::int64_t column = std::numeric_limits<std::int64_t>::min();
  std::int64_t begin = 0, lowest = 0, highest = 0, last = 0;
  auto add = [&](std::int64_t k) {
    run->append(QPointF(x_of(k), y_of(k)));
    ++out.count;
  };
  auto flush = [&] {
    if (run == nullptr || column == std::numeric_limits<std::int64_t>::min()) return;
    add(begin);
    const std::int64_t a = std::min(lowest, highest);
    const std::int64_t b = std::max(lowest, highest);
    if (a != begin) add(a);
    if (b != a && b != last) add(b);
    if (last != begin && last != a) add(last);
    column = std::numeric_limits<std::int64_t>::min();
  };
  double x_before = 0;
  for (std::int64_t k = first; k < end; ++k) {
    const double x = x_of(k);
    const double y = y_of(k);
    if (run == nullptr ||
        (k > first && breaks_before(k) && (x - x_before) * scale >= kLeastGapPixels)) {
      flush();
      out.runs.emplace_back();
      run = &out.runs.back();
    }
    x_before = x;
    if (x >= low && x <= high) {
      out.low_value = std::min(out.low_value, y);
      out.high_value = std::max(out.high_value, y);
    }
    const auto c = static_cast<std::int64_t>(
        std::floor(std::clamp((x - low) * scale, -1.0, static_cast<double>(columns))));
    if (c != column) {
      flush();
      column = c;
      begin = lowest = highest = last = k;
      continue;
    }
    last = k;
    if (y < y_of(lowest)) lowest = k;
    if (y > y_of(highest)) highest = k;
  }
  flush();
  return out;
}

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
  void SetPointsVisible(bool visible) { points_visible_ = visible; }
  bool PointsVisible() const { return points_visible_; }
  // The place in the parent's coordinates of a point of values.
  QPointF Map(const QPointF& value) const;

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
