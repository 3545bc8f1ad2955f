// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/channel_chart.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QRubberBand>
#include <QToolTip>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "exports/number_text.h"
#include "ui/ui_style.h"

namespace oribi2::ui {

QList<QPointF> ReducePoints(const std::vector<double>& values, int columns) {
  return ReducePoints(values, 0, static_cast<std::int64_t>(values.size()), columns);
}

QList<QPointF> ReducePoints(const std::vector<double>& values, std::int64_t first,
                            std::int64_t end_index, int columns) {
  first = std::max<std::int64_t>(first, 0);
  end_index = std::min(end_index, static_cast<std::int64_t>(values.size()));
  const std::int64_t n = std::max<std::int64_t>(end_index - first, 0);
  QList<QPointF> points;
  columns = std::max(columns, 1);
  auto add = [&](std::int64_t i) {
    points.append(QPointF(static_cast<double>(i + 1), values[static_cast<std::size_t>(i)]));
  };
  if (n <= 4 * static_cast<std::int64_t>(columns)) {
    points.reserve(n);
    for (std::int64_t i = first; i < end_index; ++i) add(i);
    return points;
  }
  points.reserve(4 * static_cast<qsizetype>(columns));
  std::int64_t begin = first;
  for (std::int64_t column = 0; column < columns; ++column) {
    const std::int64_t end = first + (column + 1) * n / columns;
    if (end <= begin) continue;
    std::int64_t lowest = begin;
    std::int64_t highest = begin;
    for (std::int64_t i = begin + 1; i < end; ++i) {
      const double v = values[static_cast<std::size_t>(i)];
      if (v < values[static_cast<std::size_t>(lowest)]) lowest = i;
      if (v > values[static_cast<std::size_t>(highest)]) highest = i;
    }
    const std::int64_t last = end - 1;
    add(begin);
    const std::int64_t first_extreme = std::min(lowest, highest);
    const std::int64_t second_extreme = std::max(lowest, highest);
    if (first_extreme != begin) add(first_extreme);
    if (second_extreme != first_extreme && second_extreme != last) add(second_extreme);
    if (last != begin && last != first_extreme) add(last);
    begin = end;
  }
  return points;
}

namespace {

// Points stand at least this many pixels apart for their markers to be drawn.
constexpr int kMarkerSpacing = 8;
constexpr double kMarkerSize = 5.0;
constexpr int kValueTicks = 6;
// The narrowest range the wheel or a band zooms to, in records.
constexpr double kFewestRecords = 8;
// One wheel notch shows this share of the range it zooms from.
constexpr double kZoomPerStep = 0.8;
// A band narrower than this is taken for a click that slipped.
constexpr int kLeastBandPixels = 3;

double RoundToSignificantDigits(double value, int digits) {
  char text[32];
  const auto written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
  double rounded = value;
  std::from_chars(text, written.ptr, rounded);
  return rounded;
}

// 1, 2 or 5 times a power of ten, at least `raw` and at least 1.
double RoundStep(double raw) {
  double step = 1;
  while (step < raw) {
    if (step * 2 >= raw) return step * 2;
    if (step * 5 >= raw) return step * 5;
    step *= 10;
  }
  return step;
}

}  // namespace

ChannelChart::ChannelChart(QWidget* parent)
    : QChartView(parent),
      series_(new QLineSeries),
      axis_x_(new QValueAxis),
      axis_y_(new QCategoryAxis),
      marker_(nullptr),
      edge_mark_(nullptr),
      band_(new QRubberBand(QRubberBand::Rectangle, viewport())) {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundRoundness(0);
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  QLocale locale = QLocale::system();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  chart->setLocale(locale);
  chart->setLocalizeNumbers(true);

  QPen pen(QColor(0, 0, 160));
  pen.setWidthF(1.0);
  series_->setPen(pen);
  series_->setMarkerSize(kMarkerSize);
  chart->addSeries(series_);
  const QFont axis_font = UiFont(kRegularPoints);
  // The top value's label stands centred on the plot's top edge: room for its upper half.
  chart->setMargins(QMargins(2, 4 + QFontMetrics(axis_font).height() / 2, 8, 2));
  for (QValueAxis* axis : {axis_x_, static_cast<QValueAxis*>(axis_y_)}) {
    axis->setLabelsFont(axis_font);
    axis->setRange(0, 1);
  }
  axis_x_->setLabelFormat(QStringLiteral("%.0f"));
  // Ticks on round record numbers (0, 50, 100 ...), whatever the record count.
  axis_x_->setTickType(QValueAxis::TicksDynamic);
  axis_x_->setTickAnchor(0);
  axis_x_->setTickInterval(0.2);
  for (QValueAxis* axis : {axis_x_, static_cast<QValueAxis*>(axis_y_)})
    axis->setLabelsVisible(false);
  axis_y_->setTickCount(kValueTicks);
  // Labels of our own making, each at its value, so they read as the chart's data does.
  axis_y_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  chart->addAxis(axis_x_, Qt::AlignBottom);
  chart->addAxis(axis_y_, Qt::AlignLeft);
  series_->attachAxis(axis_x_);
  series_->attachAxis(axis_y_);
  setChart(chart);
  marker_ = new QGraphicsLineItem(chart);
  QPen marker_pen(QColor(200, 40, 40));
  marker_pen.setWidthF(1.0);
  marker_->setPen(marker_pen);
  marker_->setZValue(1000);
  marker_->hide();
  edge_mark_ = new QGraphicsPolygonItem(chart);
  edge_mark_->setPen(Qt::NoPen);
  edge_mark_->setBrush(marker_pen.color());
  edge_mark_->setZValue(1000);
  edge_mark_->hide();
  connect(chart, &QChart::plotAreaChanged, this, [this] { PlaceMarker(); });
  setRenderHint(QPainter::Antialiasing);
  // Only what changed is drawn again: the marker moves without a new picture of the line.
  setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
  setFocusPolicy(Qt::ClickFocus);
  setToolTip(QStringLiteral("graphical value"));
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
}

void ChannelChart::SetRows(std::vector<double> values) {
  values_ = std::move(values);
  ShowWholeBatch();
}

double ChannelChart::FullLow() const {
  // A lone point, or a few, would hardly show on a line alone; half a record of room at both
  // ends keeps the first and last markers whole, and a lone record in the middle.
  return RowCount() * kMarkerSpacing <= width() ? 0.5 : 1.0;
}

double ChannelChart::FullHigh() const {
  const auto n = static_cast<double>(RowCount());
  return RowCount() * kMarkerSpacing <= width() ? n + 0.5 : n;
}

void ChannelChart::ShowWholeBatch() { ShowRange(FullLow(), FullHigh()); }

bool ChannelChart::Zoomed() const {
  return view_low_ > FullLow() + 1e-9 || view_high_ < FullHigh() - 1e-9;
}

void ChannelChart::ShowRange(double low, double high) {
  const double full_low = FullLow();
  const double full_high = FullHigh();
  if (high < low) std::swap(low, high);
  double span = std::max(high - low, std::min(kFewestRecords, full_high - full_low));
  if (!(span < full_high - full_low)) {
    view_low_ = full_low;
    view_high_ = full_high;
  } else {
    const double middle = (low + high) / 2;
    // Panned or zoomed near an end, the range keeps its width and stops at the end.
    const double bound_low = std::min(full_low, 0.5);
    const double bound_high = std::max(full_high, static_cast<double>(RowCount()) + 0.5);
    view_low_ = std::clamp(middle - span / 2, bound_low, bound_high - span);
    view_high_ = view_low_ + span;
  }
  Redraw();
}

void ChannelChart::Redraw() {
  const auto n = RowCount();
  if (n == 0) {
    series_->clear();
    series_->setPointsVisible(false);
    SetXAxis(0, 1, 0.2);
    SetValueAxis(0, 1);
    // An empty grid: numbers on it would mean nothing.
    axis_x_->setLabelsVisible(false);
    axis_y_->setLabelsVisible(false);
    PlaceMarker();
    return;
  }
  axis_x_->setLabelsVisible(true);
  axis_y_->setLabelsVisible(true);
  // Indexes of the records inside the range, and one more on each side so that the line runs
  // on to the plot's edges.
  const auto inside_first =
      std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(view_low_)), 1);
  const auto inside_last =
      std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(view_high_)), n);
  // The plot is a little narrower than the view: one bucket per pixel of the view is enough.
  const QList<QPointF> points =
      ReducePoints(values_, inside_first - 2, inside_last + 1, std::max(width(), 64));
  // Every column's lowest and highest value is among the points: the extremes of the range.
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const QPointF& p : points) {
    if (p.x() < static_cast<double>(inside_first) || p.x() > static_cast<double>(inside_last))
      continue;
    low = std::min(low, p.y());
    high = std::max(high, p.y());
  }
  if (low > high) low = high = 0;
  if (!(high > low)) {
    const double pad = std::max(std::abs(low) * 0.05, 1.0);
    low -= pad;
    high += pad;
  }
  series_->replace(points);
  const double span = view_high_ - view_low_;
  series_->setPointsVisible(span * kMarkerSpacing <= width());
  SetXAxis(view_low_, view_high_, RoundStep(span / 8.0));
  SetValueAxis(low, high);
  PlaceMarker();
}

void ChannelChart::ZoomAt(const QPoint& view_pos, double steps) {
  if (RowCount() == 0) return;
  const double x = std::clamp(RecordAxisAt(view_pos), view_low_, view_high_);
  const double factor = std::pow(kZoomPerStep, steps);
  ShowRange(x - (x - view_low_) * factor, x + (view_high_ - x) * factor);
}

void ChannelChart::PanBy(double pixels) {
  const double plot_width = chart()->plotArea().width();
  if (RowCount() == 0 || plot_width <= 0) return;
  const double shift = pixels * (view_high_ - view_low_) / plot_width;
  ShowRange(view_low_ + shift, view_high_ + shift);
}

double ChannelChart::RecordAxisAt(const QPoint& view_pos) const {
  const QPointF chart_pos = chart()->mapFromScene(mapToScene(view_pos));
  return chart()->mapToValue(chart_pos, series_).x();
}

std::int64_t ChannelChart::RecordAt(const QPoint& view_pos) const {
  const auto n = RowCount();
  if (n == 0) return 0;
  const auto first =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(view_low_)), 1, n);
  const auto last =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(view_high_)), first, n);
  return std::clamp<std::int64_t>(std::llround(RecordAxisAt(view_pos)), first, last);
}

double ChannelChart::ViewXOf(double record) const {
  const QPointF chart_pos = chart()->mapToPosition(QPointF(record, axis_y_->min()), series_);
  return viewportTransform().map(chart()->mapToScene(chart_pos)).x();
}

void ChannelChart::SetMarker(std::int64_t n) {
  marker_record_ = n;
  PlaceMarker();
}

bool ChannelChart::MarkerShown() const { return marker_->isVisible(); }

ChannelChart::EdgeMark ChannelChart::EdgeMarkShown() const {
  if (!edge_mark_->isVisible()) return EdgeMark::kNone;
  return edge_mark_->polygon().boundingRect().center().x() < chart()->plotArea().center().x()
             ? EdgeMark::kLeft
             : EdgeMark::kRight;
}

void ChannelChart::PlaceMarker() {
  const auto x = static_cast<double>(marker_record_);
  const QRectF plot = chart()->plotArea();
  if (marker_record_ < 1 || marker_record_ > RowCount()) {
    marker_->hide();
    edge_mark_->hide();
    return;
  }
  if (x < view_low_ || x > view_high_) {
    marker_->hide();
    // A small triangle inside the plot, pointing out of it on the record's side.
    const double size = 7;
    const double middle = plot.center().y();
    const double edge = x < view_low_ ? plot.left() + 1 : plot.right() - 1;
    const double inner = x < view_low_ ? edge + size : edge - size;
    edge_mark_->setPolygon(QPolygonF(
        {QPointF(edge, middle), QPointF(inner, middle - size), QPointF(inner, middle + size)}));
    edge_mark_->show();
    return;
  }
  edge_mark_->hide();
  const double at = chart()->mapToPosition(QPointF(x, axis_y_->min()), series_).x();
  marker_->setLine(at, plot.top(), at, plot.bottom());
  marker_->show();
}

void ChannelChart::SetValueAxis(double low, double high) {
  axis_y_->setTickCount(kValueTicks);
  axis_y_->setRange(low, high);
  axis_y_->applyNiceNumbers();
  const int ticks = axis_y_->tickCount();
  // The step as the round number it is meant to be (a difference of two ends is off by a few
  // units in the last place), and every tick a whole number of steps: 751 * 0.005 reads 3.755.
  const double step = RoundToSignificantDigits((axis_y_->max() - axis_y_->min()) / (ticks - 1), 6);
  const double first_steps = std::round(axis_y_->min() / step);
  for (const QString& label : axis_y_->categoriesLabels()) axis_y_->remove(label);
  axis_y_->setStartValue(first_steps * step);
  for (int k = 0; k < ticks; ++k) {
    const double value = (first_steps + k) * step;
    axis_y_->append(QString::fromStdString(GeneralNumberText(value, separator_)), value);
  }
  axis_y_->setRange(first_steps * step, (first_steps + ticks - 1) * step);
}

QStringList ChannelChart::ValueLabels() const { return axis_y_->categoriesLabels(); }

void ChannelChart::SetXAxis(double low, double high, double interval) {
  // The axis lays out its ticks after each change: a wide range with the old small interval
  // would make a tick for every few records first.
  if (interval > axis_x_->tickInterval()) {
    axis_x_->setTickInterval(interval);
    axis_x_->setRange(low, high);
  } else {
    axis_x_->setRange(low, high);
    axis_x_->setTickInterval(interval);
  }
}

QString ChannelChart::Data(std::int64_t i) const {
  return QString::fromStdString(GeneralNumberText(Value(i), separator_));
}

qsizetype ChannelChart::DrawnPointCount() const { return series_->count(); }

void ChannelChart::SetCaption(const QString& caption, const QString& unit) {
  caption_ = caption;
  unit_ = unit;
}

void ChannelChart::PaintPicture(QPainter& painter, const QRectF& target) {
  QChart* c = chart();
  QFont title_font = font();
  title_font.setBold(true);
  c->setTitleFont(title_font);
  c->setTitle(caption_.trimmed());
  axis_y_->setTitleFont(font());
  axis_y_->setTitleText(unit_);
  // The plot makes room for the titles now, not when the window next lays out.
  c->layout()->activate();
  render(&painter, target, viewport()->rect());
  c->setTitle(QString());
  axis_y_->setTitleText(QString());
  c->layout()->activate();
}

QString ChannelChart::HoverText(const QPoint& view_pos) const {
  const QPointF scene_pos = mapToScene(view_pos);
  const QPointF chart_pos = chart()->mapFromScene(scene_pos);
  if (RowCount() == 0 || !chart()->plotArea().contains(chart_pos)) return toolTip();
  const std::int64_t record = RecordAt(view_pos);
  return QStringLiteral("record %1: %2").arg(record).arg(Data(record));
}

bool ChannelChart::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), HoverText(help->pos()), viewport());
    return true;
  }
  return QChartView::viewportEvent(event);
}

void ChannelChart::mousePressEvent(QMouseEvent* event) {
  const bool pan = event->button() == Qt::MiddleButton ||
                   (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
  if (pan) {
    drag_ = Drag::kPan;
  } else if (event->button() == Qt::LeftButton) {
    drag_ = Drag::kPending;
    marker_before_click_ = 0;
  } else {
    QChartView::mousePressEvent(event);
    return;
  }
  press_pos_ = last_pos_ = event->position().toPoint();
  event->accept();
}

void ChannelChart::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (drag_ == Drag::kPending &&
      (pos - press_pos_).manhattanLength() >= QApplication::startDragDistance()) {
    drag_ = Drag::kBand;
  }
  if (drag_ == Drag::kBand) {
    const QRectF plot = chart()->plotArea();
    const int top = mapFromScene(chart()->mapToScene(plot.topLeft())).y();
    const int bottom = mapFromScene(chart()->mapToScene(plot.bottomLeft())).y();
    band_->setGeometry(QRect(QPoint(std::min(pos.x(), press_pos_.x()), top),
                             QPoint(std::max(pos.x(), press_pos_.x()), bottom)));
    band_->show();
  } else if (drag_ == Drag::kPan) {
    PanBy(last_pos_.x() - pos.x());
  }
  last_pos_ = pos;
  // Once shown, the tooltip follows the pointer from record to record.
  if (QToolTip::isVisible()) {
    QToolTip::showText(event->globalPosition().toPoint(), HoverText(pos), viewport());
  }
  QChartView::mouseMoveEvent(event);
}

void ChannelChart::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const Drag drag = std::exchange(drag_, Drag::kNone);
  if (drag == Drag::kNone) {
    QChartView::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  if (drag == Drag::kBand) {
    band_->hide();
    if (std::abs(pos.x() - press_pos_.x()) >= kLeastBandPixels) {
      ShowRange(RecordAxisAt(press_pos_), RecordAxisAt(pos));
    }
  } else if (drag == Drag::kPending && RowCount() > 0 &&
             chart()->plotArea().contains(chart()->mapFromScene(mapToScene(pos)))) {
    marker_before_click_ = marker_record_;
    emit RecordClicked(RecordAt(pos));
  }
}

void ChannelChart::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QChartView::mouseDoubleClickEvent(event);
    return;
  }
  drag_ = Drag::kNone;
  band_->hide();
  // The first click of the two has already named its record: the one on show before it
  // comes back.
  if (const std::int64_t before = std::exchange(marker_before_click_, 0); before >= 1) {
    emit RecordClicked(before);
  }
  ShowWholeBatch();
  event->accept();
}

void ChannelChart::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0 || RowCount() == 0) {
    event->ignore();
    return;
  }
  ZoomAt(event->position().toPoint(), steps);
  event->accept();
}

void ChannelChart::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier) {
    ShowWholeBatch();
    event->accept();
    return;
  }
  // The view would scroll itself; the record keys belong to the window.
  event->ignore();
}

void ChannelChart::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  // The points drawn depend on the width; the range stays.
  if (RowCount() > 0) ShowRange(view_low_, view_high_);
}

}  // namespace oribi2::ui
