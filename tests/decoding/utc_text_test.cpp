// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/utc_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace oribi2 {
namespace {

// Milliseconds since 1970 for a UTC day and time of day: sys_days counts days from the epoch,
// adding the milliseconds turns the sum into milliseconds, and count() returns it, so 1970-01-01
// plus 1ms gives 1.
std::int64_t Millis(std::chrono::year_month_day day, std::chrono::milliseconds of_day) {
  return (std::chrono::sys_days(day).time_since_epoch() + of_day).count();
}

TEST(UtcTextTest, IsoFormAtTheEdges) {
  using namespace std::chrono;
  using namespace std::chrono_literals;
  // The leap days differ by rule: 2024 and 2000 have a February 29, while 2100 does not, so its
  // February ends on the 28th. The case -1 falls on the last millisecond of 1969, before the
  // epoch.
  const struct {
    std::int64_t millis;
    std::string text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1, "1970-01-01T00:00:00.001Z"},
      {Millis(2024y / 3 / 15, 10h + 21min), "2024-03-15T10:21:00.000Z"},
      {Millis(2024y / 2 / 29, 12h + 34min + 56s + 789ms), "2024-02-29T12:34:56.789Z"},
      {Millis(2024y / 3 / 1, 0ms), "2024-03-01T00:00:00.000Z"},
      {Millis(2000y / 2 / 29, 23h + 59min + 59s + 999ms), "2000-02-29T23:59:59.999Z"},
      {Millis(2100y / 2 / 28, 23h + 59min + 59s + 999ms), "2100-02-28T23:59:59.999Z"},
      {Millis(2100y / 3 / 1, 0ms), "2100-03-01T00:00:00.000Z"},
      {Millis(1999y / 12 / 31, 23h + 59min + 59s + 999ms), "1999-12-31T23:59:59.999Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      // The ends of the 64-bit range: no step of the computation may leave it.
      {INT64_MAX, "292278994-08-17T07:12:55.807Z"},
      {INT64_MIN, "-292275055-05-16T16:47:04.192Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(UtcText(c.millis, UtcForm::kIso), c.text) << c.millis;
}

TEST(UtcTextTest, EveryFormOfOneTime) {
  using namespace std::chrono;
  using namespace std::chrono_literals;
  // 14h + 30min + 999ms is 14:30:00.999. The compact form has no fraction, so it must show 143000,
  // which proves that the 999 ms are cut off and not rounded up to 143001.
  const std::int64_t t = Millis(2026y / 12 / 13, 14h + 30min + 999ms);
  EXPECT_EQ(UtcText(t, UtcForm::kIso), "2026-12-13T14:30:00.999Z");
  EXPECT_EQ(UtcText(t, UtcForm::kReadable), "2026-12-13 14:30:00.999 UTC");
  // Seconds cut off, never rounded up.
  EXPECT_EQ(UtcText(t, UtcForm::kCompact), "20261213T143000Z");
  // -1 ms lies in the second 23:59:59 of 1969-12-31. The seconds are cut toward the earlier time,
  // so the result is 235959 and not 000000 of 1970.
  EXPECT_EQ(UtcText(-1, UtcForm::kCompact), "19691231T235959Z");
}

}  // namespace
}  // namespace oribi2
