/*
 * Turns time points into local date-and-time text for record times, using the system locale's
 * short date format and its long time format without the zone, in the system's 8-bit code page.
 * Format keeps three caches: the whole text for the last second, the date text for the last local
 * day, and the UTC offset for the span between the zone's transitions, so a run of nearby times
 * seldom queries the zone or locale. When the locale writes ASCII digits and the time format holds
 * only hour, minute and second fields with literal separators, PlainTimeFormat's field list lets
 * Format write the time digit by digit instead of through QLocale. The caches change on each call,
 * so Format updates the object.
 */
#include "ui/qt_time_source.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <limits>

namespace oribi2::ui {

QtTimeSource::QtTimeSource()
    : date_format_(QLocale::system().dateFormat(QLocale::ShortFormat)),
      time_format_(TimeFormatWithoutZone(QLocale::system().timeFormat(QLocale::LongFormat))),
      // The system locale answers every query through a locked lookup; the formats above keep
      // what the user set, and a plain locale of the same name writes them much faster.
      locale_(QLocale::system().name()),
      zone_(QTimeZone::systemTimeZone()) {
  // The plain path is used only when the locale's zero is "0"; otherwise the locale's own digits
  // would be replaced by ASCII ones.
  if (locale_.zeroDigit() == QLatin1String("0")) plain_time_ = PlainTimeFormat(time_format_);
}

// Splits the format into runs of one character: "HH:mm:ss" becomes H of width 2, ":", m of 2, ":",
// s of 2. An empty result means falling back to QLocale. That happens for runs over two, any other
// letter (such as AM/PM), quotes, non-ASCII characters, or a format with no seconds.
std::vector<QtTimeSource::TimeField> QtTimeSource::PlainTimeFormat(const QString& format) {
  std::vector<TimeField> fields;
  bool has_seconds = false;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    qsizetype run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    if (c == QLatin1Char('H') || c == QLatin1Char('h') || c == QLatin1Char('m') ||
        c == QLatin1Char('s')) {
      if (run > 2) return {};
      // Without AM/PM, 'h' is the hour of the day like 'H'.
      const char field = c == QLatin1Char('h') ? 'H' : static_cast<char>(c.toLatin1());
      has_seconds = has_seconds || field == 's';
      fields.push_back({field, static_cast<int>(run), {}});
    } else if (c.isLetter() || c == QLatin1Char('\'') || c.unicode() > 0x7F) {
      return {};
    } else {
      fields.push_back({0, 0, format.mid(i, run).toStdString()});
    }
    i += run;
  }
  if (!has_seconds) return {};
  return fields;
}

TimePoint QtTimeSource::Now() { return std::chrono::system_clock::now(); }

std::string QtTimeSource::Format(TimePoint time) {
  const auto second = std::chrono::floor<std::chrono::seconds>(time);
  // A second already formatted returns the cached text unchanged.
  if (!cached_text_.empty() && second == cached_second_) return cached_text_;
  const qint64 secs = second.time_since_epoch().count();
  if (secs < offset_from_ || secs >= offset_until_) {
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    offset_ = zone_.offsetFromUtc(utc);
    offset_from_ = secs;
    // By default the offset holds only for this one second, so the next second queries the zone
    // again.
    offset_until_ = secs + 1;
    if (zone_.hasTransitions()) {
      // Asks for the transition before `utc` plus one second, so a transition exactly at `secs`
      // counts as the one the offset starts from.
      const QTimeZone::OffsetData previous = zone_.previousTransition(utc.addSecs(1));
      const QTimeZone::OffsetData next = zone_.nextTransition(utc);
      if (previous.atUtc.isValid()) offset_from_ = previous.atUtc.toSecsSinceEpoch();
      offset_until_ =
          next.atUtc.isValid() ? next.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    } else {
      // A zone without transitions keeps one offset for all time.
      offset_from_ = std::numeric_limits<qint64>::min();
      offset_until_ = std::numeric_limits<qint64>::max();
    }
  }
  const qint64 local = secs + offset_;
  // Divides with floor so times before the epoch fall on the right day: local -1 gives day -1 and
  // of_day 86399, that is 23:59:59 on the day before.
  const qint64 day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  const auto of_day = static_cast<int>(local - day * 86400);
  if (day != cached_day_) {
    cached_day_ = day;
    constexpr qint64 kJulianDayOfEpoch = 2440588;
    // Record times go into text files written in the system's 8-bit code page.
    cached_date_text_ =
        locale_.toString(QDate::fromJulianDay(kJulianDayOfEpoch + day), date_format_)
            .toLocal8Bit()
            .toStdString();
  }
  cached_second_ = second;
  cached_text_ = cached_date_text_;
  cached_text_ += ' ';
  const QTime clock(of_day / 3600, of_day / 60 % 60, of_day % 60);
  if (plain_time_.empty()) {
    cached_text_ += locale_.toString(clock, time_format_).toLocal8Bit().toStdString();
    return cached_text_;
  }
  for (const TimeField& f : plain_time_) {
    if (f.field == 0) {
      cached_text_ += f.text;
      continue;
    }
    const int value = f.field == 'H' ? clock.hour() : f.field == 'm' ? clock.minute() : clock.second();
    // Writes the tens digit when the field has width 2 or the value is 10 or more: minute 5 is
    // "05" for "mm" and "5" for "m".
    if (f.width == 2 || value >= 10) cached_text_ += static_cast<char>('0' + value / 10);
    cached_text_ += static_cast<char>('0' + value % 10);
  }
  return cached_text_;
}

// "HH:mm:ss t" loses its 't', and `simplified()` then removes the space left behind, giving
// "HH:mm:ss". A 't' between quotes is kept. If nothing is left, "HH:mm:ss" is used.
QString QtTimeSource::TimeFormatWithoutZone(const QString& long_format) {
  // Drop unquoted 't' fields together with the spaces that set them apart.
  QString out;
  bool quoted = false;
  for (const QChar c : long_format) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) continue;
    out += c;
  }
  out = out.simplified();
  if (out.isEmpty()) out = QStringLiteral("HH:mm:ss");
  return out;
}

}  // namespace oribi2::ui
