// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <vector>

#include "ui/common/time_display.h"

namespace oribi2::ui {

// A labelled place on a time axis, in milliseconds since 1970-01-01 00:00 UTC.
struct TimeTick {
  double millis = 0;
  QString label;
  bool operator==(const TimeTick&) const = default;
};

struct TimeAxisLabels {
  std::vector<TimeTick> ticks;
  // The zone and the dates the range covers: "UTC, 2024-03-31" or "CET/CEST, 2024-03-30 to
  // 2024-04-02", so that times of day read as the moments they are.
  QString title;
};

// Ticks on round times of the zone shown over [low, high] (milliseconds), as many as fit a
// plot `width` pixels wide with labels of `font` apart: years ("2024"), months ("Mar 2024"),
// days ("Mar 31"), hours and minutes ("14:30") or seconds ("14:30:05"); a tick of a shorter
// step at a midnight names its day instead.
TimeAxisLabels MakeTimeAxisLabels(double low, double high, double width, const QFont& font,
                                  const TimeDisplay& display);

}  // namespace oribi2::ui
