// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/time_display.h"

#include <QSettings>
#include <cstdlib>

namespace oribi2::ui {

namespace {
// The one settings key that both Remembered and Remember read and write.
const QString kZoneKey = QStringLiteral("view/time_zone");
}  // namespace

TimeDisplay::Zone TimeDisplay::Remembered() {
  // Only the stored text "local" gives the local zone; a missing key, "utc" or any other text
  // reads as UTC.
  return QSettings().value(kZoneKey).toString() == QStringLiteral("local") ? Zone::kLocal
                                                                           : Zone::kUtc;
}

void TimeDisplay::Remember(Zone zone) {
  QSettings().setValue(kZoneKey, zone == Zone::kLocal ? QStringLiteral("local")
                                                      : QStringLiteral("utc"));
}

QDateTime TimeDisplay::At(std::int64_t millis) const {
  // In the local case the zone is `local_`, which is the system's zone unless the constructor was
  // given another.
  return QDateTime::fromMSecsSinceEpoch(millis, zone_ == Zone::kUtc ? QTimeZone::utc() : local_);
}

QString TimeDisplay::ZoneName(std::int64_t millis) const {
  if (zone_ == Zone::kUtc) return QStringLiteral("UTC");
  const QDateTime at = At(millis);
  QString name = local_.abbreviation(at);
  // Some zones write their offset as "+03", which reads as a number beside a time.
  if (name.isEmpty() || name.front() == QLatin1Char('+') || name.front() == QLatin1Char('-')) {
    // The fallback is built from the offset in force at that instant, so across a daylight-saving
    // change the same zone can give different texts.
    const int offset = local_.offsetFromUtc(at);
    // Example: an offset of -12600 seconds gives 210 minutes, so the name becomes "UTC-03:30"; the
    // sign comes from `offset` because `minutes` has lost it.
    const int minutes = std::abs(offset) / 60;
    name = QStringLiteral("UTC%1%2:%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
  }
  return name;
}

QString TimeDisplay::Text(std::int64_t millis) const {
  // Whole seconds, towards the past, whatever the sign.
  const std::int64_t second = (millis >= 0 ? millis : millis - 999) / 1000 * 1000;
  return At(second).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + ZoneName(second);
}

QString TimeDisplay::RecordText(RecordTime time) const {
  // The prefix follows FromStamp() only; the time text is the same either way.
  return (time.FromStamp() ? QStringLiteral("Received ") : QStringLiteral("Decoded ")) +
         Text(time.Millis());
}

}  // namespace oribi2::ui
