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
#include "ui/chart/chart_limits_layer.h"
#include "ui/chart/line_layer.h"
#include "ui/chart/time_axis.h"
#include "ui/common/ui_style.h"

namespace oribi2::ui {

namespace {

// Points stand at least this many pixels apart for their markers to be drawn.
constexpr int kMarkerSpacing = 8;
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
  // It draws nothing: the layers draw the lines.
  series_->setPen(pen);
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
  time_axis_->setTitleFont(axis_font);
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
  // Under the lines: the point of the record on show stays whole.
  marker_->setZValue(400);
  marker_->hide();
  edge_mark_ = new QGraphicsPolygonItem(chart);
  edge_mark_->setPen(Qt::NoPen);
  edge_mark_->setBrush(marker_pen.color());
  edge_mark_->setZValue(1000);
  edge_mark_->hide();
  first_layer_ = new LineLayer(chart);
  first_layer_->SetPen(pen);
  first_layer_->setZValue(500);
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
  limits_layer_ = std::make_unique<ChartLimitsLayer>(*this);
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

ChannelChart::~ChannelChart() {
  // Its series leave the chart while the chart is still whole.
  limits_layer_.reset();
}

void ChannelChart::SetRows(std::vector<double> values) {
  const bool had_second = model_.HasSecond();
  model_.SetRows(std::move(values));
  if (had_second && !model_.HasSecond()) HideSecond();
  ShowWholeBatch();
}

void ChannelChart::AppendRows(const std::vector<double>& values,
                              const std::vector<RecordTime>& times,
                              const std::vector<double>& second_values) {
  if (values.empty()) return;
  const bool whole = !Zoomed();
  const bool at_end = view_high_ >= FullHigh() - 1e-9;
  const double span = view_high_ - view_low_;
  model_.AppendRows(values, times, second_values);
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

void ChannelChart::SetTimeDisplay(const TimeDisplay& display) {
  time_display_ = display;
  if (HorizontalAxis() == Axis::kTime) Redraw();
}

void ChannelChart::SetAxis(Axis axis) {
  if (axis == HorizontalAxis()) return;
  QChart* c = chart();
  QAbstractAxis* from = axis == Axis::kTime ? static_cast<QAbstractAxis*>(axis_x_) : time_axis_;
  QAbstractAxis* to = axis == Axis::kTime ? static_cast<QAbstractAxis*>(time_axis_) : axis_x_;
  c->removeAxis(from);
  from->setParent(this);
  c->addAxis(to, Qt::AlignBottom);
  series_->attachAxis(to);
  model_.SetAxis(axis);
  if (axis == Axis::kRecord) {
    time_labels_.clear();
    time_title_.clear();
  }
  ShowWholeBatch();
}

QString ChannelChart::TimeAxisTitle() const { return time_title_; }

void ChannelChart::SetSecondRows(std::vector<double> values, const QString& caption,
                                 const QString& unit) {
  const bool had_second = model_.HasSecond();
  model_.SetSecond(std::move(values));
  second_caption_ = caption;
  second_unit_ = unit;
  if (!had_second) chart()->addAxis(axis_y2_, Qt::AlignRight);
  second_layer_->show();
  Redraw();
}

void ChannelChart::RemoveSecond() {
  if (!model_.HasSecond()) return;
  model_.RemoveSecond();
  HideSecond();
  Redraw();
}

void ChannelChart::HideSecond() {
  chart()->removeAxis(axis_y2_);
  axis_y2_->setParent(this);
  second_caption_.clear();
  second_unit_.clear();
  second_layer_->hide();
  second_layer_->SetRuns({});
}

QStringList ChannelChart::SecondValueLabels() const {
  return HasSecond() ? axis_y2_->categoriesLabels() : QStringList();
}

double ChannelChart::FullLow() const {
  if (HorizontalAxis() == Axis::kTime) {
    const TimeLine& line = model_.Line();
    if (line.Count() == 0) return 0;
    const auto first = static_cast<double>(line.Millis(0));
    const auto last = static_cast<double>(line.Millis(line.Count() - 1));
    return last - first < kFewestMillis ? (first + last - kFewestMillis) / 2 : first;
  }
  // A lone point, or a few, would hardly show on a line alone; half a record of room at both
  // ends keeps the first and last markers whole, and a lone record in the middle.
  return RowCount() * kMarkerSpacing <= width() ? 0.5 : 1.0;
}

double ChannelChart::FullHigh() const {
  if (HorizontalAxis() == Axis::kTime) {
    const TimeLine& line = model_.Line();
    if (line.Count() == 0) return kFewestMillis;
    const auto first = static_cast<double>(line.Millis(0));
    const auto last = static_cast<double>(line.Millis(line.Count() - 1));
    return last - first < kFewestMillis ? (first + last + kFewestMillis) / 2 : last;
  }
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
  const bool time = HorizontalAxis() == Axis::kTime;
  const double fewest = time ? kFewestMillis : kFewestRecords;
  double span = std::max(high - low, std::min(fewest, full_high - full_low));
  if (!(span < full_high - full_low)) {
    view_low_ = full_low;
    view_high_ = full_high;
  } else {
    const double middle = (low + high) / 2;
    // Panned or zoomed near an end, the range keeps its width and stops at the end.
    const double bound_low = time ? full_low : std::min(full_low, 0.5);
    const double bound_high = time
                                  ? full_high
                                  : std::max(full_high, static_cast<double>(RowCount()) + 0.5);
    view_low_ = std::clamp(middle - span / 2, bound_low, bound_high - span);
    view_high_ = view_low_ + span;
  }
  Redraw();
}

void ChannelChart::Redraw() {
  const bool time = HorizontalAxis() == Axis::kTime;
  const std::int64_t n = model_.Places();
  // An empty grid: numbers on it would mean nothing.
  axis_x_->setLabelsVisible(n > 0);
  axis_y_->setLabelsVisible(n > 0);
  time_axis_->setLabelsVisible(n > 0);
  if (!time) {
    SetXAxis(n > 0 ? view_low_ : 0, n > 0 ? view_high_ : 1,
             n > 0 ? RoundStep((view_high_ - view_low_) / 8.0) : 0.2);
  }
  RedrawLine(0);
  // The ticks fit the plot as the value axis's labels leave it.
  if (time) SetTimeTicks();
  RedrawLine(1);
  ShowStatistics();
  PlaceMarker();
  emit Redrawn();
}

int ChannelChart::Columns() const {
  // The plot is a little narrower than the view: one column per pixel of the view is enough.
  return std::max(width(), 64);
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

void ChannelChart::RedrawLine(int which) {
  LineLayer* layer = which == 0 ? first_layer_ : second_layer_;
  if (which == 1 && !HasSecond()) return;
  QCategoryAxis* axis = which == 0 ? axis_y_ : axis_y2_;
  if (which == 1) axis->setLabelsVisible(model_.Places() > 0);
  LineRuns runs = model_.Reduce(which, view_low_, view_high_, Columns());
  double low = runs.low_value;
  double high = runs.high_value;
  PadFlatRange(low, high);
  if (model_.Places() == 0) {
    low = 0;
    high = 1;
  }
  // Markers on the points while they stand far enough apart to tell.
  const double shown = HorizontalAxis() == Axis::kTime
                           ? static_cast<double>(InView().second - InView().first)
                           : view_high_ - view_low_;
  layer->SetPointsVisible(model_.Places() > 0 &&
                          shown * kMarkerSpacing <= static_cast<double>(width()));
  layer->SetRuns(std::move(runs));
  SetValueAxis(axis, low, high);
  PlaceLayers();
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
  const TimeLine& line = model_.Line();
  if (line.Count() == 0) {
    time_title_ = QStringLiteral("no record has a reception time");
  }
  if (line.LeftOut() > 0) {
    time_title_ += QStringLiteral(" (%1 record%2 without reception time left out)")
                       .arg(line.LeftOut())
                       .arg(line.LeftOut() == 1 ? QString() : QStringLiteral("s"));
  }
  time_axis_->setTitleText(time_title_);
}

void ChannelChart::PlaceLayers() {
  const QRectF plot = chart()->plotArea();
  first_layer_->SetFrame(plot, view_low_, view_high_, axis_y_->min(), axis_y_->max());
  if (HasSecond()) {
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
  return model_.ViewStatistics(which, view_low_, view_high_);
}

QStringList ChannelChart::StatisticsLines() const {
  QStringList lines;
  const bool has_second = HasSecond();
  for (int which = 0; which < (has_second ? 2 : 1); ++which) {
    const Statistics s = ViewStatistics(which);
    QString line;
    if (has_second) {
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
  if (HorizontalAxis() == Axis::kTime) {
    // The nearest stamped record in view, by time.
    const TimeLine& line = model_.Line();
    const auto [first, end] = InView();
    if (first >= end) return 0;
    const double x = RecordAxisAt(view_pos);
    const std::int64_t after = std::clamp(line.FirstAtOrAfter(x), first, end - 1);
    std::int64_t best = after;
    if (after > first && std::abs(static_cast<double>(line.Millis(after - 1)) - x) <=
                             std::abs(static_cast<double>(line.Millis(after)) - x)) {
      best = after - 1;
    }
    return line.Record(best);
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
  const double x = model_.XOfRecord(marker_record_);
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

qsizetype ChannelChart::DrawnPointCount() const { return first_layer_->Runs().count; }

QList<QPointF> ChannelChart::DrawnPoints() const {
  QList<QPointF> points;
  for (const std::vector<PlotPoint>& run : first_layer_->Runs().runs) {
    for (const PlotPoint& p : run) points.append(QPointF(p.x, p.y));
  }
  return points;
}

void ChannelChart::ShowLimits(const Limits* limits, int ch) { limits_layer_->Show(limits, ch); }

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
  // A value is read with its unit, as the panel shows it beside the value.
  const auto with_unit = [](QString value, const QString& unit) {
    if (!unit.trimmed().isEmpty()) value += QLatin1Char(' ') + unit.trimmed();
    return value;
  };
  QString text = QStringLiteral("record %1: ").arg(record) + with_unit(Data(record), unit_);
  if (HasSecond()) {
    text += QLatin1Char('\n') + second_caption_.trimmed() + QStringLiteral(": ") +
            with_unit(QString::fromStdString(
                          GeneralNumberText(model_.SecondValue(record), separator_)),
                      second_unit_);
  }
  const std::vector<RecordTime>& times = model_.Times();
  if (static_cast<std::size_t>(record) <= times.size()) {
    text += QLatin1Char('\n') + time_display_.RecordText(times[static_cast<std::size_t>(record - 1)]);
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
