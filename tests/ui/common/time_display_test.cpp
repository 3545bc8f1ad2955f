// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/time_display.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <cstdint>

#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

using Zone = ui::TimeDisplay::Zone;

TEST(TimeDisplayTest, WritesARecordsTimeInTheZoneShownNamingItsSource) {
  struct Case {
    const char* name;
    std::int64_t millis;
    bool stamp;
    Zone zone;
    const char* text;
  };
  // Berlin changes to summer time at 2024-03-31 01:00 UTC and back at 2024-10-27 01:00 UTC.
  const Case cases[] = {
      {"stamp, UTC", 1711846799999, true, Zone::kUtc, "Received 2024-03-31 00:59:59 UTC"},
      {"decode time, UTC", 1711846799999, false, Zone::kUtc, "Decoded 2024-03-31 00:59:59 UTC"},
      {"stamp, last second of winter time", 1711846799000, true, Zone::kLocal,
       "Received 2024-03-31 01:59:59 CET"},
      {"stamp, first second of summer time", 1711846800000, true, Zone::kLocal,
       "Received 2024-03-31 03:00:00 CEST"},
      {"decode time, summer time", 1711846800000, false, Zone::kLocal,
       "Decoded 2024-03-31 03:00:00 CEST"},
      {"stamp, last second of summer time", 1729990799000, true, Zone::kLocal,
       "Received 2024-10-27 02:59:59 CEST"},
      {"stamp, the repeated hour in winter time", 1729990800000, true, Zone::kLocal,
       "Received 2024-10-27 02:00:00 CET"},
      {"stamp, the same instants in UTC", 1729990800000, true, Zone::kUtc,
       "Received 2024-10-27 01:00:00 UTC"},
      {"milliseconds cut, not rounded", 1711846800999, true, Zone::kUtc,
       "Received 2024-03-31 01:00:00 UTC"},
      {"before 1970, towards the past", -1, true, Zone::kUtc, "Received 1969-12-31 23:59:59 UTC"},
  };
  for (const Case& c : cases) {
    const ui::TimeDisplay display(c.zone, QTimeZone("Europe/Berlin"));
    EXPECT_EQ(display.RecordText(RecordTime(c.millis, c.stamp)), QString::fromUtf8(c.text))
        << c.name;
  }
}

TEST(TimeDisplayTest, UtcUntilLocalTimeIsChosenAndRemembered) {
  QSettings().clear();
  EXPECT_EQ(ui::TimeDisplay::Remembered(), Zone::kUtc);
  ui::TimeDisplay::Remember(Zone::kLocal);
  EXPECT_EQ(ui::TimeDisplay::Remembered(), Zone::kLocal);
  ui::TimeDisplay::Remember(Zone::kUtc);
  EXPECT_EQ(ui::TimeDisplay::Remembered(), Zone::kUtc);
}

}  // namespace
}  // namespace oribi2::testing
