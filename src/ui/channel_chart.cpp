#include "ui/channel_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QHelpEvent>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "exports/number_text.h"
#include "ui/ui_style.h"

namespace oribi2::ui {

QList<QPointF> ReducePoints(const std::vector<double>& values, int columns) {
  const auto n = static_cast<std::int64_t>(values.size());
  QList<QPointF> points;
  columns = std::max(columns, 1);
  if (n <= 4 * static_cast<std::int64_t>(columns)) {
    points.reserve(n);
    for (std::int64_t i = 0; i < n; ++i) {
      points.append(QPointF(static_cast<double>(i + 1), values[static_cast<std::size_t>(i)]));
    }
    return points;
  }
  points.reserve(4 * static_cast<qsizetype>(columns));
  auto add = [&](std::int64_t i) {
    points.append(QPointF(static_cast<double>(i + 1), values[static_cast<std::size_t>(i)]));
  };
  std::int64_t begin = 0;
  for (std::int64_t column = 0; column < columns; ++column) {
    const std::int64_t end = (column + 1) * n / columns;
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
      axis_y_(new QCategoryAxis) {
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
  setRenderHint(QPainter::Antialiasing);
  setToolTip(QStringLiteral("graphical value"));
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
}

void ChannelChart::SetRows(std::vector<double> values) {
  values_ = std::move(values);
  const auto n = RowCount();
  if (n == 0) {
    series_->clear();
    series_->setPointsVisible(false);
    SetXAxis(0, 1, 0.2);
    SetValueAxis(0, 1);
    // An empty grid: numbers on it would mean nothing.
    axis_x_->setLabelsVisible(false);
    axis_y_->setLabelsVisible(false);
    return;
  }
  axis_x_->setLabelsVisible(true);
  axis_y_->setLabelsVisible(true);
  const auto [low_it, high_it] = std::minmax_element(values_.begin(), values_.end());
  double low = *low_it;
  double high = *high_it;
  if (!(high > low)) {
    const double pad = std::max(std::abs(low) * 0.05, 1.0);
    low -= pad;
    high += pad;
  }
  // The plot is a little narrower than the view: one bucket per pixel of the view is enough.
  series_->replace(ReducePoints(values_, std::max(width(), 64)));
  // A lone point, or a few, would hardly show on a line alone; half a record of room at both
  // ends keeps the first and last markers whole, and a lone record in the middle.
  const bool markers = n * kMarkerSpacing <= width();
  series_->setPointsVisible(markers);
  const double room = markers ? 0.5 : 0.0;
  SetXAxis(1 - room, static_cast<double>(n) + room, RoundStep(static_cast<double>(n) / 8.0));
  SetValueAxis(low, high);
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

QString ChannelChart::HoverText(const QPoint& view_pos) const {
  const QPointF scene_pos = mapToScene(view_pos);
  const QPointF chart_pos = chart()->mapFromScene(scene_pos);
  if (RowCount() == 0 || !chart()->plotArea().contains(chart_pos)) return toolTip();
  const QPointF value = chart()->mapToValue(chart_pos, series_);
  const auto record = std::clamp<std::int64_t>(std::llround(value.x()), 1, RowCount());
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

void ChannelChart::mouseMoveEvent(QMouseEvent* event) {
  // Once shown, the tooltip follows the pointer from record to record.
  if (QToolTip::isVisible()) {
    QToolTip::showText(event->globalPosition().toPoint(), HoverText(event->position().toPoint()),
                       viewport());
  }
  QChartView::mouseMoveEvent(event);
}

}  // namespace oribi2::ui
