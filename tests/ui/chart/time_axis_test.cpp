// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/time_axis.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QRegularExpression>
#include <cstdint>

#include "ui/common/ui_style.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

using Zone = ui::TimeDisplay::Zone;

constexpr double kStart = 1711846800000;  // 2024-03-31 01:00 UTC
constexpr double kSecond = 1000;
constexpr double kHour = 3600 * kSecond;
constexpr double kDay = 24 * kHour;
constexpr double kWidth = 680;

TEST(TimeAxisTest, LabelsReadAtEveryZoomFromYearsToSeconds) {
  struct Case {
    const char* name;
    double low;
    double span;
    Zone zone;
    const char* label;  // every label matches
    const char* title;
    const char* must_hold;  // a label that must be among them, or null
  };
  const Case cases[] = {
      {"half a minute", kStart, 30 * kSecond, Zone::kUtc, R"(^01:00:\d\d$)", "UTC, 2024-03-31",
       "01:00:10"},
      {"two hours", kStart, 2 * kHour, Zone::kUtc, R"(^0[123]:\d\d$)", "UTC, 2024-03-31",
       "02:00"},
      {"over midnight", kStart + 11 * kHour, 20 * kHour, Zone::kUtc,
       R"(^(\d\d:\d\d|Apr 1)$)", "UTC, 2024-03-31 to 2024-04-01", "Apr 1"},
      {"three weeks", kStart, 21 * kDay, Zone::kUtc, R"(^(Mar|Apr) \d\d?$)",
       "UTC, 2024-03-31 to 2024-04-21", nullptr},
      {"two years", kStart, 730 * kDay, Zone::kUtc, R"(^[A-Z][a-z][a-z] 202[4-6]$)",
       "UTC, 2024-03-31 to 2026-03-31", nullptr},
      {"forty years", kStart, 40 * 365.25 * kDay, Zone::kUtc, R"(^20[2-6]\d$)",
       "UTC, 2024-03-31 to 2064-03-31", nullptr},
      {"the night summer time starts", kStart - 2 * kHour, 6 * kHour, Zone::kLocal,
       R"(^(0[0-9]:[0-5]0|Mar 31)$)", "CET/CEST, 2024-03-31", "03:00"},
  };
  const QFont font = ui::UiFont(ui::kRegularPoints);
  const QFontMetricsF metrics(font);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::TimeDisplay display(c.zone, QTimeZone("Europe/Berlin"));
    const ui::TimeAxisLabels labels =
        ui::MakeTimeAxisLabels(c.low, c.low + c.span, kWidth, font, display);
    EXPECT_EQ(labels.title, QString::fromUtf8(c.title));
    ASSERT_GE(labels.ticks.size(), 3u);
    QStringList texts;
    for (std::size_t i = 0; i < labels.ticks.size(); ++i) {
      const ui::TimeTick& tick = labels.ticks[i];
      texts.append(tick.label);
      EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.label)).match(tick.label).hasMatch())
          << tick.label.toStdString();
      EXPECT_GE(tick.millis, c.low);
      EXPECT_LE(tick.millis, c.low + c.span);
      // Each label has room before the next one.
      if (i + 1 < labels.ticks.size()) {
        const double apart = (labels.ticks[i + 1].millis - tick.millis) / c.span * kWidth;
        EXPECT_GT(apart, metrics.horizontalAdvance(tick.label)) << tick.label.toStdString();
      }
    }
    if (c.must_hold != nullptr) {
      EXPECT_TRUE(texts.contains(QString::fromUtf8(c.must_hold)))
          << texts.join(' ').toStdString();
    }
  }
}

}  // namespace
}  // namespace oribi2::testing
