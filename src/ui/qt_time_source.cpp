#include "ui/qt_time_source.h"

#include <QDateTime>
#include <QLocale>

namespace oribi2::ui {

QtTimeSource::QtTimeSource()
    : time_format_(TimeFormatWithoutZone(QLocale::system().timeFormat(QLocale::LongFormat))) {}

TimePoint QtTimeSource::Now() { return std::chrono::system_clock::now(); }

std::string QtTimeSource::Format(TimePoint time) {
  const auto second = std::chrono::floor<std::chrono::seconds>(time);
  if (!cached_text_.empty() && second == cached_second_) return cached_text_;
  const QDateTime local =
      QDateTime::fromSecsSinceEpoch(second.time_since_epoch().count(), Qt::LocalTime);
  const QLocale locale = QLocale::system();
  const QString text = locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                       locale.toString(local.time(), time_format_);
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
