#include "ui/qt_time_source.h"

#include <QDateTime>
#include <QLocale>
#include <limits>

namespace oribi2::ui {

QtTimeSource::QtTimeSource()
    : locale_(QLocale::system()),
      time_format_(TimeFormatWithoutZone(locale_.timeFormat(QLocale::LongFormat))),
      zone_(QTimeZone::systemTimeZone()) {}

TimePoint QtTimeSource::Now() { return std::chrono::system_clock::now(); }

std::string QtTimeSource::Format(TimePoint time) {
  const auto second = std::chrono::floor<std::chrono::seconds>(time);
  if (!cached_text_.empty() && second == cached_second_) return cached_text_;
  const qint64 secs = second.time_since_epoch().count();
  if (secs < offset_from_ || secs >= offset_until_) {
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    offset_ = zone_.offsetFromUtc(utc);
    offset_from_ = secs;
    offset_until_ = secs + 1;
    if (zone_.hasTransitions()) {
      const QTimeZone::OffsetData previous = zone_.previousTransition(utc.addSecs(1));
      const QTimeZone::OffsetData next = zone_.nextTransition(utc);
      if (previous.atUtc.isValid()) offset_from_ = previous.atUtc.toSecsSinceEpoch();
      offset_until_ =
          next.atUtc.isValid() ? next.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    } else {
      offset_from_ = std::numeric_limits<qint64>::min();
      offset_until_ = std::numeric_limits<qint64>::max();
    }
  }
  const QDateTime local = QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, offset_);
  if (local.date() != cached_date_) {
    cached_date_ = local.date();
    cached_date_text_ = locale_.toString(cached_date_, QLocale::ShortFormat);
  }
  const QString text =
      cached_date_text_ + QLatin1Char(' ') + locale_.toString(local.time(), time_format_);
  cached_second_ = second;
  // Record times go into text files written in the system's 8-bit code page.
  cached_text_ = text.toLocal8Bit().toStdString();
  return cached_text_;
}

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
