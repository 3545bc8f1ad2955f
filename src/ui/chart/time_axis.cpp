// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/time_axis.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace oribi2::ui {

namespace {

enum class Unit { kSecond, kDay, kMonth, kYear };

struct Step {
  Unit unit;
  std::int64_t count;  // seconds for kSecond; days, months or years otherwise
  double Seconds() const {
    switch (unit) {
      case Unit::kSecond: return static_cast<double>(count);
      case Unit::kDay: return 86400.0 * static_cast<double>(count);
      case Unit::kMonth: return 2629746.0 * static_cast<double>(count);
      case Unit::kYear: return 31556952.0 * static_cast<double>(count);
    }
    return 1;
  }
};

constexpr Step kSteps[] = {
    {Unit::kSecond, 1},     {Unit::kSecond, 2},     {Unit::kSecond, 5},
    {Unit::kSecond, 10},    {Unit::kSecond, 15},    {Unit::kSecond, 30},
    {Unit::kSecond, 60},    {Unit::kSecond, 120},   {Unit::kSecond, 300},
    {Unit::kSecond, 600},   {Unit::kSecond, 900},   {Unit::kSecond, 1800},
    {Unit::kSecond, 3600},  {Unit::kSecond, 7200},  {Unit::kSecond, 10800},
    {Unit::kSecond, 21600}, {Unit::kSecond, 43200}, {Unit::kDay, 1},
    {Unit::kDay, 2},        {Unit::kDay, 7},        {Unit::kDay, 14},
    {Unit::kMonth, 1},      {Unit::kMonth, 2},      {Unit::kMonth, 3},
    {Unit::kMonth, 6},      {Unit::kYear, 1},       {Unit::kYear, 2},
    {Unit::kYear, 5},       {Unit::kYear, 10},      {Unit::kYear, 20},
    {Unit::kYear, 50},      {Unit::kYear, 100},     {Unit::kYear, 200},
    {Unit::kYear, 500},     {Unit::kYear, 1000},    {Unit::kYear, 2000},
};

// Room a label of the step takes on the axis, with space around it.
QString WidestLabel(const Step& step) {
  switch (step.unit) {
    case Unit::kSecond:
      return step.count < 60 ? QStringLiteral("00:00:00") : QStringLiteral("May 30");
    case Unit::kDay: return QStringLiteral("May 30");
    case Unit::kMonth: return QStringLiteral("May 2000");
    case Unit::kYear: return QStringLiteral("2000");
  }
  return {};
}

QString Label(const Step& step, const QDateTime& at) {
  const bool midnight = at.time() == QTime(0, 0);
  switch (step.unit) {
    case Unit::kSecond:
      if (midnight) return at.toString(QStringLiteral("MMM d"));
      return at.toString(step.count < 60 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    case Unit::kDay: return at.toString(QStringLiteral("MMM d"));
    case Unit::kMonth: return at.toString(QStringLiteral("MMM yyyy"));
    case Unit::kYear: return at.toString(QStringLiteral("yyyy"));
  }
  return {};
}

std::int64_t FloorTo(std::int64_t value, std::int64_t step) {
  const std::int64_t q = value / step;
  return (value % step != 0 && value < 0 ? q - 1 : q) * step;
}

// The first tick of the step at or before `from`, in the display's zone.
QDateTime FirstTick(const Step& step, const QDateTime& from) {
  const QDate date = from.date();
  const QTimeZone zone = from.timeZone();
  switch (step.unit) {
    case Unit::kSecond: {
      const int of_day = from.time().msecsSinceStartOfDay() / 1000;
      const auto tick = static_cast<int>(FloorTo(of_day, step.count));
      return QDateTime(date, QTime(0, 0).addSecs(tick), zone);
    }
    case Unit::kDay: {
      // Weeks start on Mondays; Julian day 0 was a Monday.
      const std::int64_t day = FloorTo(date.toJulianDay(), step.count);
      return QDateTime(QDate::fromJulianDay(day), QTime(0, 0), zone);
    }
    case Unit::kMonth: {
      const auto month = static_cast<int>(FloorTo(date.month() - 1, step.count)) + 1;
      return QDateTime(QDate(date.year(), month, 1), QTime(0, 0), zone);
    }
    case Unit::kYear: {
      const auto year = static_cast<int>(FloorTo(date.year(), step.count));
      return QDateTime(QDate(std::max(year, 1), 1, 1), QTime(0, 0), zone);
    }
  }
  return from;
}

QDateTime NextTick(const Step& step, const QDateTime& at) {
  const QTimeZone zone = at.timeZone();
  switch (step.unit) {
    case Unit::kSecond: {
      // On the clock of the zone: a tick every hour stays on the hour across a change of
      // offset, and the day's ticks start again at its midnight.
      const int next = at.time().msecsSinceStartOfDay() / 1000 + static_cast<int>(step.count);
      if (next >= 86400) return QDateTime(at.date().addDays(1), QTime(0, 0), zone);
      return QDateTime(at.date(), QTime(0, 0).addSecs(next), zone);
    }
    case Unit::kDay: return QDateTime(at.date().addDays(step.count), QTime(0, 0), zone);
    case Unit::kMonth:
      return QDateTime(at.date().addMonths(static_cast<int>(step.count)), QTime(0, 0), zone);
    case Unit::kYear:
      return QDateTime(at.date().addYears(static_cast<int>(step.count)), QTime(0, 0), zone);
  }
  return at;
}

}  // namespace

TimeAxisLabels MakeTimeAxisLabels(double low, double high, double width, const QFont& font,
                                  const TimeDisplay& display) {
  TimeAxisLabels out;
  if (!(high > low) || width <= 0) return out;
  const QFontMetricsF metrics(font);
  const double span_seconds = (high - low) / 1000.0;
  const Step* chosen = &kSteps[std::size(kSteps) - 1];
  for (const Step& step : kSteps) {
    const double room = metrics.horizontalAdvance(WidestLabel(step)) + metrics.height();
    if (span_seconds / step.Seconds() * room <= width) {
      chosen = &step;
      break;
    }
  }
  const auto low_ms = static_cast<std::int64_t>(std::floor(low));
  const auto high_ms = static_cast<std::int64_t>(std::ceil(high));
  QDateTime at = FirstTick(*chosen, display.At(low_ms));
  std::int64_t last = INT64_MIN;
  // A bound on the loop whatever the zone does: never more ticks than pixels.
  for (int guard = 0; at.isValid() && guard < 4096; ++guard) {
    const std::int64_t ms = at.toMSecsSinceEpoch();
    if (ms > high_ms) break;
    if (ms >= low_ms && ms > last) out.ticks.push_back({static_cast<double>(ms), Label(*chosen, at)});
    last = std::max(last, ms);
    const QDateTime next = NextTick(*chosen, at);
    // A clock time that a change of offset skipped is no time at all, or comes back as one
    // already passed: the step is taken in elapsed time instead.
    at = next.isValid() && next.toMSecsSinceEpoch() > ms
             ? next
             : at.addSecs(chosen->unit == Unit::kSecond ? chosen->count : 86400);
  }
  const QString first_zone = display.ZoneName(low_ms);
  const QString last_zone = display.ZoneName(high_ms);
  const QString zone =
      first_zone == last_zone ? first_zone : first_zone + QLatin1Char('/') + last_zone;
  const QString first_day = display.At(low_ms).toString(QStringLiteral("yyyy-MM-dd"));
  const QString last_day = display.At(high_ms).toString(QStringLiteral("yyyy-MM-dd"));
  out.title = zone + QStringLiteral(", ") + first_day;
  if (last_day != first_day) out.title += QStringLiteral(" to ") + last_day;
  return out;
}

}  // namespace oribi2::ui
