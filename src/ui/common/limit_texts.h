// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "decoding/telemetry_record.h"
#include "limits/limits.h"

namespace oribi2::ui {

// How a value box shows its value against the limits, and what its tooltip says of them.
struct ValueMark {
  LimitJudgement judgement;
  QString tooltip;  // empty for a nominal value
};

// Channel `ch`'s label without its trailing spaces.
QString TrimmedLabel(int ch);

// The marks of `record`'s values against `limits` (null: none), for the panel.
std::array<ValueMark, kChannelCount> ValueMarks(const Limits* limits,
                                                const TelemetryRecord& record, char separator);

// "Record 57 beyond a red limit: Radio Temp 30.50 C (red high 30)": the status text for a
// record with values beyond red limits; empty when it has none.
QString RedLimitText(const Limits& limits, const TelemetryRecord& record, std::int64_t n,
                     char separator);

}  // namespace oribi2::ui
