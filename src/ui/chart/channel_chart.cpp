// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/channel_chart.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsSimpleTextItem>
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
#include "ui/chart/line_layer.h"
#include "ui/chart/time_axis.h"
#include "ui/common/ui_style.h"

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
// The narrowest range of the time axis, in milliseconds: a few beacons.
constexpr double kFewestMillis = 10'000;
const QColor kFirstColour(0, 0, 160);
const QColor kSecondColour(190, 60, 0);
// Digits the statistics are written with: enough to tell values apart, few enough to read.
constexpr int kStatisticsDigits = 6;
constexpr int kDeviationDigits = 3;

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
      time_axis_(new QCategoryAxis),
      axis_y2_(new QCategoryAxis),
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

  QPen pen(kFirstColour);
  pen.setWidthF(1.0);
  series_->setPen(pen);
  series_->setMarkerSize(kMarkerSize);
  chart->addSeries(series_);
  const QFont axis_font = UiFont(kRegularPoints);
  // The top value's label stands centred on the plot's top edge: room for its upper half.
  top_margin_ = 4 + QFontMetrics(axis_font).height() / 2;
  chart->setMargins(QMargins(2, top_margin_, 8, 2));
  for (QValueAxis* axis : {axis_x_, static_cast<QValueAxis*>(axis_y_),
                           static_cast<QValueAxis*>(time_axis_),
                           static_cast<QValueAxis*>(axis_y2_)}) {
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
  axis_y2_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis_y2_->setLabelsColor(kSecondColour);
  time_axis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  QFont title_font = axis_font;
  time_axis_->setTitleFont(title_font);
  // Axes not on the chart are kept here until they are.
  time_axis_->setParent(this);
  axis_y2_->setParent(this);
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
  time_layer_ = new LineLayer(chart);
  time_layer_->SetPen(pen);
  time_layer_->setZValue(500);
  time_layer_->hide();
  second_layer_ = new LineLayer(chart);
  QPen second_pen(kSecondColour);
  second_pen.setWidthF(1.0);
  second_layer_->SetPen(second_pen);
  second_layer_->setZValue(501);
  second_layer_->hide();
  for (std::size_t i = 0; i < statistics_items_.size(); ++i) {
    statistics_items_[i] = new QGraphicsSimpleTextItem(chart);
    statistics_items_[i]->setFont(axis_font);
    statistics_items_[i]->setBrush(i == 0 ? kFirstColour : kSecondColour);
    statistics_items_[i]->setZValue(1000);
  }
  connect(chart, &QChart::plotAreaChanged, this, [this] {
    PlaceMarker();
    PlaceLayers();
  });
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
  if (times_.size() != values_.size()) times_.resize(values_.size());
  if (axis_ == Axis::kTime) {
    line_.Assign(times_);
    time_values_ = line_.Gather(values_);
    if (has_second_ && second_values_.size() == values_.size())
      second_time_values_ = line_.Gather(second_values_);
  }
  statistics_[0].Assign(axis_ == Axis::kTime ? time_values_ : values_);
  if (has_second_ && second_values_.size() != values_.size()) RemoveSecond();
  ShowWholeBatch();
}

void ChannelChart::AppendRows(const std::vector<double>& values,
                              const std::vector<RecordTime>& times,
                              const std::vector<double>& second_values) {
  if (values.empty()) return;
  const bool whole = !Zoomed();
  const bool at_end = view_high_ >= FullHigh() - 1e-9;
  const double span = view_high_ - view_low_;
  times_.resize(values_.size());
  times_.insert(times_.end(), times.begin(), times.end());
  values_.insert(values_.end(), values.begin(), values.end());
  times_.resize(values_.size());
  if (has_second_) {
    second_values_.insert(second_values_.end(), second_values.begin(), second_values.end());
    second_values_.resize(values_.size());
  }
  if (axis_ == Axis::kTime) {
    line_.Assign(times_);
    time_values_ = line_.Gather(values_);
    if (has_second_) second_time_values_ = line_.Gather(second_values_);
  }
  // The statistics look at the values where they were.
  statistics_[0].Assign(axis_ == Axis::kTime ? time_values_ : values_);
  if (has_second_) {
    statistics_[1].Assign(axis_ == Axis::kTime ? second_time_values_ : second_values_);
  }
  if (whole) {
    ShowWholeBatch();
  } else if (at_end) {
    ShowRange(FullHigh() - span, FullHigh());
  } else {
    Redraw();
  }
  // The axes may have moved under the old line: the whole plot is drawn again, not only what
  // the view thinks changed.
  viewport()->update();
}

void ChannelChart::SetTimes(std::vector<RecordTime> times) { times_ = std::move(times); }

void ChannelChart::SetTimeDisplay(const TimeDisplay& display) {
  time_display_ = display;
  if (axis_ == Axis::kTime) Redraw();
}

void ChannelChart::SetAxis(Axis axis) {
  if (axis == axis_) return;
  axis_ = axis;
  QChart* c = chart();
  QAbstractAxis* from = axis == Axis::kTime ? static_cast<QAbstractAxis*>(axis_x_) : time_axis_;
  QAbstractAxis* to = axis == Axis::kTime ? static_cast<QAbstractAxis*>(time_axis_) : axis_x_;
  c->removeAxis(from);
  from->setParent(this);
  c->addAxis(to, Qt::AlignBottom);
  series_->attachAxis(to);
  if (axis == Axis::kTime) {
    line_.Assign(times_);
    time_values_ = line_.Gather(values_);
    if (has_second_) second_time_values_ = line_.Gather(second_values_);
  } else {
    line_.Assign({});
    time_values_ = {};
    second_time_values_ = {};
    time_labels_.clear();
    time_title_.clear();
  }
  statistics_[0].Assign(axis == Axis::kTime ? time_values_ : values_);
  if (has_second_)
    statistics_[1].Assign(axis == Axis::kTime ? second_time_values_ : second_values_);
  time_layer_->setVisible(axis == Axis::kTime);
  ShowWholeBatch();
}

QString ChannelChart::TimeAxisTitle() const { return time_title_; }

void ChannelChart::SetSecondRows(std::vector<double> values, const QString& caption,
                                 const QString& unit) {
  second_values_ = std::move(values);
  second_values_.resize(values_.size());
  second_caption_ = caption;
  second_unit_ = unit;
  if (!has_second_) {
    has_second_ = true;
    chart()->addAxis(axis_y2_, Qt::AlignRight);
  }
  if (axis_ == Axis::kTime) second_time_values_ = line_.Gather(second_values_);
  statistics_[1].Assign(axis_ == Axis::kTime ? second_time_values_ : second_values_);
  second_layer_->show();
  Redraw();
}

void ChannelChart::RemoveSecond() {
  if (!has_second_) return;
  has_second_ = false;
  chart()->removeAxis(axis_y2_);
  axis_y2_->setParent(this);
  second_values_ = {};
  second_time_values_ = {};
  second_caption_.clear();
  second_unit_.clear();
  statistics_[1].Assign({});
  second_layer_->hide();
  second_layer_->SetRuns({});
  Redraw();
}

QStringList ChannelChart::SecondValueLabels() const {
  return has_second_ ? axis_y2_->categoriesLabels() : QStringList();
}

double ChannelChart::FullLow() const {
  if (axis_ == Axis::kTime) {
    if (line_.Count() == 0) return 0;
    const auto first = static_cast<double>(line_.Millis(0));
    const auto last = static_cast<double>(line_.Millis(line_.Count() - 1));
    return last - first < kFewestMillis ? (first + last - kFewestMillis) / 2 : first;
  }
  // A lone point, or a few, would hardly show on a line alone; half a record of room at both
  // ends keeps the first and last markers whole, and a lone record in the middle.
  return RowCount() * kMarkerSpacing <= width() ? 0.5 : 1.0;
}

double ChannelChart::FullHigh() const {
  if (axis_ == Axis::kTime) {
    if (line_.Count() == 0) return kFewestMillis;
    const auto first = static_cast<double>(line_.Millis(0));
    const auto last = static_cast<double>(line_.Millis(line_.Count() - 1));
    return last - first < kFewestMillis ? (first + last + kFewestMillis) / 2 : last;
  }
  const auto n = static_cast<double>(RowCount());
  return RowCount() * kMarkerSpacing <= width() ? n + 0.5 : n;
}

std::pair<std::int64_t, std::int64_t> ChannelChart::InView() const {
  if (axis_ == Axis::kTime) {
    return {line_.FirstAtOrAfter(view_low_), line_.FirstAfter(view_high_)};
  }
  const auto n = RowCount();
  const auto first = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(view_low_)), 1);
  const auto last = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(view_high_)), n);
  return {first - 1, std::max(first - 1, last)};
}

double ChannelChart::XOfRecord(std::int64_t record) const {
  if (axis_ == Axis::kRecord) return static_cast<double>(record);
  const std::int64_t place = line_.PlaceOf(record);
  return place < 0 ? std::numeric_limits<double>::quiet_NaN()
                   : static_cast<double>(line_.Millis(place));
}

void ChannelChart::ShowWholeBatch() { ShowRange(FullLow(), FullHigh()); }

bool ChannelChart::Zoomed() const {
  return view_low_ > FullLow() + 1e-9 || view_high_ < FullHigh() - 1e-9;
}

void ChannelChart::ShowRange(double low, double high) {
  const double full_low = FullLow();
  const double full_high = FullHigh();
  if (high < low) std::swap(low, high);
  const double fewest = axis_ == Axis::kTime ? kFewestMillis : kFewestRecords;
  double span = std::max(high - low, std::min(fewest, full_high - full_low));
  if (!(span < full_high - full_low)) {
    view_low_ = full_low;
    view_high_ = full_high;
  } else {
    const double middle = (low + high) / 2;
    // Panned or zoomed near an end, the range keeps its width and stops at the end.
    const double bound_low = axis_ == Axis::kTime ? full_low : std::min(full_low, 0.5);
    const double bound_high = axis_ == Axis::kTime
                                  ? full_high
                                  : std::max(full_high, static_cast<double>(RowCount()) + 0.5);
    view_low_ = std::clamp(middle - span / 2, bound_low, bound_high - span);
    view_high_ = view_low_ + span;
  }
  Redraw();
}

void ChannelChart::Redraw() {
  if (axis_ == Axis::kTime) {
    RedrawTime();
  } else {
    RedrawRecords();
  }
  RedrawSecond();
  ShowStatistics();
  PlaceMarker();
}

void ChannelChart::RedrawRecords() {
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

namespace {

// Room above and below a value range that has none of its own.
void PadFlatRange(double& low, double& high) {
  if (low > high) low = high = 0;
  if (!(high > low)) {
    const double pad = std::max(std::abs(low) * 0.05, 1.0);
    low -= pad;
    high += pad;
  }
}

}  // namespace

void ChannelChart::RedrawTime() {
  series_->clear();
  series_->setPointsVisible(false);
  const std::int64_t n = line_.Count();
  axis_y_->setLabelsVisible(n > 0);
  time_axis_->setLabelsVisible(n > 0);
  if (n == 0) {
    time_layer_->SetRuns({});
    SetValueAxis(0, 1);
    SetTimeTicks();
    return;
  }
  const auto [first, end] = InView();
  const int columns = std::max(width(), 64);
  LineRuns runs = ReduceRuns(
      std::max<std::int64_t>(first - 1, 0), std::min(end + 1, n),
      [this](std::int64_t k) { return static_cast<double>(line_.Millis(k)); },
      [this](std::int64_t k) { return time_values_[static_cast<std::size_t>(k)]; },
      [this](std::int64_t k) { return line_.BreaksBefore(k); }, view_low_, view_high_, columns);
  double low = runs.low_value;
  double high = runs.high_value;
  PadFlatRange(low, high);
  time_layer_->SetPointsVisible(
      static_cast<double>(end - first) * kMarkerSpacing <= static_cast<double>(width()));
  time_layer_->SetRuns(std::move(runs));
  SetValueAxis(low, high);
  SetTimeTicks();
}

void ChannelChart::SetTimeTicks() {
  const TimeAxisLabels labels = MakeTimeAxisLabels(
      view_low_, view_high_, chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width(),
      time_axis_->labelsFont(), time_display_);
  for (const QString& label : time_axis_->categoriesLabels()) time_axis_->remove(label);
  time_labels_.clear();
  time_axis_->setStartValue(view_low_);
  for (const TimeTick& tick : labels.ticks) {
    // The axis keys its labels by their text: a repeated one ("12:00" of two days) gets a
    // zero-width space more, which draws nothing.
    QString key = tick.label;
    while (time_axis_->categoriesLabels().contains(key)) key += QChar(0x200B);
    time_axis_->append(key, tick.millis);
    time_labels_.push_back(tick.label);
  }
  time_axis_->setRange(view_low_, view_high_);
  time_title_ = labels.title;
  if (line_.Count() == 0) {
    time_title_ = QStringLiteral("no record has a reception time");
  }
  if (line_.LeftOut() > 0) {
    time_title_ += QStringLiteral(" (%1 record%2 without reception time left out)")
                       .arg(line_.LeftOut())
                       .arg(line_.LeftOut() == 1 ? QString() : QStringLiteral("s"));
  }
  time_axis_->setTitleText(time_title_);
}

void ChannelChart::RedrawSecond() {
  if (!has_second_) return;
  const bool time = axis_ == Axis::kTime;
  const std::int64_t n = time ? line_.Count() : RowCount();
  axis_y2_->setLabelsVisible(n > 0);
  if (n == 0) {
    second_layer_->SetRuns({});
    SetValueAxis(axis_y2_, 0, 1);
    PlaceLayers();
    return;
  }
  const auto [first, end] = InView();
  const std::vector<double>& values = time ? second_time_values_ : second_values_;
  LineRuns runs = ReduceRuns(
      std::max<std::int64_t>(first - 1, 0), std::min(end + 1, n),
      [this, time](std::int64_t k) {
        return time ? static_cast<double>(line_.Millis(k)) : static_cast<double>(k + 1);
      },
      [&values](std::int64_t k) { return values[static_cast<std::size_t>(k)]; },
      [this, time](std::int64_t k) { return time && line_.BreaksBefore(k); }, view_low_,
      view_high_, std::max(width(), 64));
  double low = runs.low_value;
  double high = runs.high_value;
  PadFlatRange(low, high);
  second_layer_->SetPointsVisible(
      static_cast<double>(end - first) * kMarkerSpacing <= static_cast<double>(width()));
  second_layer_->SetRuns(std::move(runs));
  SetValueAxis(axis_y2_, low, high);
  PlaceLayers();
}

void ChannelChart::PlaceLayers() {
  const QRectF plot = chart()->plotArea();
  time_layer_->SetFrame(plot, view_low_, view_high_, axis_y_->min(), axis_y_->max());
  if (has_second_) {
    second_layer_->SetFrame(plot, view_low_, view_high_, axis_y2_->min(), axis_y2_->max());
  }
  qreal top = 2;
  for (QGraphicsSimpleTextItem* item : statistics_items_) {
    if (!item->isVisible()) continue;
    item->setPos(plot.left(), top);
    top += item->boundingRect().height();
  }
}

namespace {

QString StatisticsNumber(double value, int digits, char separator) {
  return QString::fromStdString(
      GeneralNumberText(RoundToSignificantDigits(value, digits), separator));
}

}  // namespace

Statistics ChannelChart::ViewStatistics(int which) const {
  if (which == 1 && !has_second_) return {};
  const auto [first, end] = InView();
  return statistics_[static_cast<std::size_t>(which)].Of(first, end);
}

QStringList ChannelChart::StatisticsLines() const {
  QStringList lines;
  for (int which = 0; which < (has_second_ ? 2 : 1); ++which) {
    const Statistics s = ViewStatistics(which);
    QString line;
    if (has_second_) {
      const QString& caption = which == 0 ? caption_ : second_caption_;
      const QString& unit = which == 0 ? unit_ : second_unit_;
      line = QStringLiteral("\u2014 ") + caption.trimmed();
      if (!unit.trimmed().isEmpty()) line += QStringLiteral(" (") + unit.trimmed() + QLatin1Char(')');
      line += QStringLiteral(":  ");
    }
    if (s.count == 0) {
      line += QStringLiteral("no records in view");
    } else {
      line += QStringLiteral("min %1   max %2   mean %3   std dev %4   count %5")
                  .arg(StatisticsNumber(s.min, kStatisticsDigits, separator_),
                       StatisticsNumber(s.max, kStatisticsDigits, separator_),
                       StatisticsNumber(s.mean, kStatisticsDigits, separator_),
                       StatisticsNumber(s.std_dev, kDeviationDigits, separator_))
                  .arg(s.count);
    }
    lines.append(line);
  }
  return lines;
}

void ChannelChart::ShowStatistics() {
  const bool any = RowCount() > 0;
  const QStringList lines = any ? StatisticsLines() : QStringList();
  for (std::size_t i = 0; i < statistics_items_.size(); ++i) {
    const bool shown = static_cast<qsizetype>(i) < lines.size();
    statistics_items_[i]->setVisible(shown);
    if (shown) statistics_items_[i]->setText(lines[static_cast<qsizetype>(i)]);
  }
  const int line_height = QFontMetrics(statistics_items_[0]->font()).height();
  const int top = top_margin_ + static_cast<int>(lines.size()) * line_height;
  if (chart()->margins().top() != top) {
    QMargins margins = chart()->margins();
    margins.setTop(top);
    chart()->setMargins(margins);
  }
  PlaceLayers();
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
  if (axis_ == Axis::kTime) {
    // The nearest stamped record in view, by time.
    const auto [first, end] = InView();
    if (first >= end) return 0;
    const double x = RecordAxisAt(view_pos);
    const std::int64_t after = std::clamp(line_.FirstAtOrAfter(x), first, end - 1);
    std::int64_t best = after;
    if (after > first && std::abs(static_cast<double>(line_.Millis(after - 1)) - x) <=
                             std::abs(static_cast<double>(line_.Millis(after)) - x)) {
      best = after - 1;
    }
    return line_.Record(best);
  }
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
  const double x = XOfRecord(marker_record_);
  const QRectF plot = chart()->plotArea();
  if (marker_record_ < 1 || marker_record_ > RowCount() || std::isnan(x)) {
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

void ChannelChart::SetValueAxis(double low, double high) { SetValueAxis(axis_y_, low, high); }

void ChannelChart::SetValueAxis(QCategoryAxis* axis, double low, double high) {
  axis->setTickCount(kValueTicks);
  axis->setRange(low, high);
  axis->applyNiceNumbers();
  const int ticks = axis->tickCount();
  // The step as the round number it is meant to be (a difference of two ends is off by a few
  // units in the last place), and every tick a whole number of steps: 751 * 0.005 reads 3.755.
  const double step = RoundToSignificantDigits((axis->max() - axis->min()) / (ticks - 1), 6);
  const double first_steps = std::round(axis->min() / step);
  for (const QString& label : axis->categoriesLabels()) axis->remove(label);
  axis->setStartValue(first_steps * step);
  for (int k = 0; k < ticks; ++k) {
    const double value = (first_steps + k) * step;
    axis->append(QString::fromStdString(GeneralNumberText(value, separator_)), value);
  }
  axis->setRange(first_steps * step, (first_steps + ticks - 1) * step);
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
  if (record < 1) return toolTip();
  QString text = QStringLiteral("record %1: %2").arg(record).arg(Data(record));
  if (has_second_) {
    text += QLatin1Char('\n') + second_caption_.trimmed() + QStringLiteral(": ") +
            QString::fromStdString(GeneralNumberText(
                second_values_[static_cast<std::size_t>(record - 1)], separator_));
  }
  if (static_cast<std::size_t>(record) <= times_.size()) {
    text += QLatin1Char('\n') + time_display_.RecordText(times_[static_cast<std::size_t>(record - 1)]);
  }
  return text;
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
