#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "decoding/time_source.h"

namespace oribi2::ui {

// The system clock written as the system locale writes a date and time: the short date, one
// space, the long time with seconds but without any time zone.
class QtTimeSource : public TimeSource {
 public:
  QtTimeSource();
  TimePoint Now() override;
  std::string Format(TimePoint time) override;

  // The locale's long time format with every time-zone field taken out.
  static QString TimeFormatWithoutZone(const QString& long_format);

  // A time format made only of hour, minute and second fields and plain separators, as most
  // locales' are, written without a locale lookup: one letter per field ('H', 'm', 's') with
  // its width, or a separator. Empty when the format needs the locale (AM/PM, quoted text,
  // milliseconds).
  struct TimeField {
    char field;  // 'H', 'm', 's', or 0 for the separator text
    int width;
    std::string text;
    bool operator==(const TimeField&) const = default;
  };
  static std::vector<TimeField> PlainTimeFormat(const QString& format);

 private:
  QString date_format_;
  QString time_format_;
  QLocale locale_;
  std::vector<TimeField> plain_time_;
  // Local time without QDateTime's Qt::LocalTime, which re-reads the zone on every conversion.
  QTimeZone zone_;
  // The offset holds from one zone transition to the next.
  qint64 offset_from_ = 1;
  qint64 offset_until_ = 0;
  int offset_ = 0;
  qint64 cached_day_ = std::numeric_limits<qint64>::min();
  std::string cached_date_text_;
  // A batch stamps many records within one second.
  std::chrono::sys_seconds cached_second_{};
  std::string cached_text_;
};

}  // namespace oribi2::ui
