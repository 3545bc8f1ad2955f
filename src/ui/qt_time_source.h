#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <chrono>
#include <string>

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

 private:
  QLocale locale_;
  QString time_format_;
  // Local time without QDateTime's Qt::LocalTime, which re-reads the zone on every conversion.
  QTimeZone zone_;
  // The offset holds from one zone transition to the next.
  qint64 offset_from_ = 1;
  qint64 offset_until_ = 0;
  int offset_ = 0;
  QDate cached_date_;
  QString cached_date_text_;
  // A batch stamps many records within one second.
  std::chrono::sys_seconds cached_second_{};
  std::string cached_text_;
};

}  // namespace oribi2::ui
