// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <utility>

#include "decoding/telemetry_record.h"

namespace oribi2::ui {

// How the window writes a time: in UTC or in a local zone (the system's unless given), always
// with the zone named, so that a picture or a note taken from the screen says what it means.
class TimeDisplay {
 public:
  enum class Zone { kUtc, kLocal };

  TimeDisplay() = default;
  // `local` stands in for the system's zone (tests pin a zone with a daylight-saving change).
  explicit TimeDisplay(Zone zone, QTimeZone local = QTimeZone::systemTimeZone())
      : zone_(zone), local_(std::move(local)) {}

  Zone Shown() const { return zone_; }
  void Show(Zone zone) { zone_ = zone; }
  // The zone stored in the settings, UTC when none is; and storing it.
  static Zone Remembered();
  static void Remember(Zone zone);

  // `millis` since 1970-01-01 00:00 UTC as a date and time of the zone shown.
  QDateTime At(std::int64_t millis) const;
  // "2024-03-31 03:00:00 CEST": seconds, the zone's abbreviation (or its UTC offset when the
  // zone has no letters for it).
  QString Text(std::int64_t millis) const;
  // The zone's name at `millis`: "UTC", "CEST".
  QString ZoneName(std::int64_t millis) const;

  // A record's time as the window shows it: "Received …" for a reception stamp, "Decoded …"
  // for the clock at decoding, which says nothing about when the beacon was sent.
  QString RecordText(RecordTime time) const;

 private:
  Zone zone_ = Zone::kUtc;
  QTimeZone local_ = QTimeZone::systemTimeZone();
};

}  // namespace oribi2::ui
