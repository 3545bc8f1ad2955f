// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <array>
#include <cstddef>

#include "decoding/telemetry_record.h"

namespace oribi2::ui {

// Every fixed place and size of the two windows, in twips: 1440 to the inch, 15 to a pixel at
// 96 dots per inch. Each is relative to the control that holds it; rectangles are left, top,
// width, height. Px() in ui_style.h turns them into pixels.

// The main window's client area, below the menu bar.
inline constexpr QSize kClientAreaTwips(10920, 10200);

// The rule under the menu bar runs past the right edge on purpose: it spans the whole width.
inline constexpr int kMenuRuleTopTwips = 120;
inline constexpr int kMenuRuleWidthTwips = 13560;

// The chart's group box, and the chart inside it.
inline constexpr QRect kChartGroupTwips(120, 4920, 10695, 4695);
inline constexpr QRect kChartTwips(120, 240, 10455, 4335);

// The bottom line: status, record position and the scroll bar that moves through the records.
// The position keeps its right edge and grows to its left as far as its longest text needs;
// the status line then ends this far before it.
inline constexpr QRect kStatusLineTwips(120, 9720, 7935, 285);
inline constexpr QRect kRecordPositionTwips(8400, 9720, 975, 285);
inline constexpr int kStatusToPositionGapTwips = 345;
inline constexpr QRect kRecordScrollBarTwips(9480, 9720, 1335, 375);

// The group boxes of the channel panel, each holding the rows of a few channels.
enum class Group { kBattery, kCounters, kStatus, kXAxis, kYAxis, kZAxis, kMagneticField };
inline constexpr int kGroupCount = 7;

struct ChannelGroupPlacement {
  Group group;
  const char* object_name;
  const char* caption;
  QRect twips;
};

// In the order they are built.
inline constexpr std::array<ChannelGroupPlacement, kGroupCount> kChannelGroups = {{
    {Group::kBattery, "BatteryGroup", "Battery", QRect(120, 240, 3495, 1935)},
    {Group::kCounters, "CountersGroup", "Counters", QRect(3720, 240, 3495, 1935)},
    {Group::kStatus, "StatusGroup", "Status", QRect(7320, 240, 3495, 1935)},
    {Group::kXAxis, "XAxisGroup", "X-Axis", QRect(120, 2280, 3495, 1695)},
    {Group::kYAxis, "YAxisGroup", "Y-Axis", QRect(3720, 2280, 3495, 1695)},
    {Group::kZAxis, "ZAxisGroup", "Z-Axis", QRect(7320, 2280, 3495, 1695)},
    {Group::kMagneticField, "MagneticFieldGroup", "Magnetic field (calculated)",
     QRect(120, 4080, 10695, 735)},
}};

// A channel's row, inside its group box: the button that charts the channel, its name, its
// value box and its unit, side by side on one top. The button, name and value stand in fixed
// columns; most rows use the default widths.
inline constexpr int kChartChoiceLeftTwips = 120;
inline constexpr int kChartChoiceWidthTwips = 255;
inline constexpr int kChannelNameLeftTwips = 480;
inline constexpr int kValueBoxLeftTwips = 2040;
inline constexpr int kRowLabelHeightTwips = 255;  // button, name and unit
inline constexpr int kValueBoxHeightTwips = 285;

struct ChannelRowPlacement {
  int ch;
  Group group;
  int top_twips;
  int shift_twips = 0;  // the right-hand row of the magnetic field stands further right
  int name_width_twips = 1455;
  int value_width_twips = 735;
  int unit_left_twips = 2880;
  int unit_width_twips = 495;
};

// Indexed by channel number.
inline constexpr std::array<ChannelRowPlacement, kChannelCount> kChannelRows = [] {
  using enum Group;
  const ChannelRowPlacement rows[] = {
      {.ch = 5, .group = kBattery, .top_twips = 360},
      {.ch = 15, .group = kBattery, .top_twips = 600},
      {.ch = 16, .group = kBattery, .top_twips = 840},
      {.ch = 17, .group = kBattery, .top_twips = 1080},
      {.ch = 18, .group = kBattery, .top_twips = 1320},
      {.ch = 28, .group = kBattery, .top_twips = 1560},
      // Wide value boxes, narrow empty unit labels.
      {.ch = 0,
       .group = kCounters,
       .top_twips = 360,
       .value_width_twips = 1095,
       .unit_left_twips = 3240,
       .unit_width_twips = 135},
      {.ch = 1,
       .group = kCounters,
       .top_twips = 600,
       .value_width_twips = 1095,
       .unit_left_twips = 3240,
       .unit_width_twips = 135},
      {.ch = 3,
       .group = kCounters,
       .top_twips = 840,
       .value_width_twips = 1095,
       .unit_left_twips = 3120,
       .unit_width_twips = 255},
      {.ch = 4, .group = kCounters, .top_twips = 1080},
      {.ch = 21, .group = kStatus, .top_twips = 360},
      {.ch = 2, .group = kStatus, .top_twips = 600, .unit_width_twips = 375},
      {.ch = 20,
       .group = kStatus,
       .top_twips = 960,
       .name_width_twips = 1575,
       .unit_width_twips = 375},
      {.ch = 19, .group = kStatus, .top_twips = 1320, .unit_width_twips = 375},
      {.ch = 6, .group = kXAxis, .top_twips = 360},
      {.ch = 7, .group = kXAxis, .top_twips = 600},
      {.ch = 8, .group = kXAxis, .top_twips = 840},
      {.ch = 22, .group = kXAxis, .top_twips = 1080},
      {.ch = 25, .group = kXAxis, .top_twips = 1320},
      {.ch = 9, .group = kYAxis, .top_twips = 360, .unit_width_twips = 375},
      {.ch = 10, .group = kYAxis, .top_twips = 600, .unit_width_twips = 375},
      {.ch = 11, .group = kYAxis, .top_twips = 840, .unit_width_twips = 375},
      {.ch = 23, .group = kYAxis, .top_twips = 1080, .unit_width_twips = 375},
      {.ch = 26, .group = kYAxis, .top_twips = 1320},
      {.ch = 12, .group = kZAxis, .top_twips = 360},
      {.ch = 13, .group = kZAxis, .top_twips = 600},
      {.ch = 14, .group = kZAxis, .top_twips = 840},
      {.ch = 24, .group = kZAxis, .top_twips = 1080, .unit_width_twips = 375},
      {.ch = 27, .group = kZAxis, .top_twips = 1320},
      {.ch = 29, .group = kMagneticField, .top_twips = 360},
      {.ch = 30, .group = kMagneticField, .top_twips = 360, .shift_twips = 3600},
  };
  std::array<ChannelRowPlacement, kChannelCount> by_channel{};
  for (const ChannelRowPlacement& row : rows) by_channel[static_cast<std::size_t>(row.ch)] = row;
  return by_channel;
}();

// The uptime of the record on show, below the counters.
inline constexpr QRect kUptimeLineTwips(480, 1560, 2775, 255);
// The time of the record on show, below the status rows.
inline constexpr QRect kRecordTimeLineTwips(120, 1620, 3255, 255);

// The about box.
inline constexpr QSize kAboutDialogTwips(4845, 2760);
inline constexpr QRect kAboutTitleTwips(120, 120, 4095, 375);
inline constexpr QRect kAboutPictureTwips(3720, 960, 1020, 1020);
inline constexpr QRect kAboutVersionFrameTwips(120, 1320, 3375, 615);
inline constexpr QRect kAboutVersionLineTwips(120, 240, 3135, 255);  // in the version frame
inline constexpr QRect kAboutHomepageCaptionTwips(120, 2160, 855, 255);
inline constexpr QRect kAboutHomepageTwips(1080, 2160, 1815, 255);
inline constexpr QRect kAboutEmailCaptionTwips(120, 2400, 615, 255);
inline constexpr QRect kAboutEmailTwips(1080, 2400, 1815, 255);

}  // namespace oribi2::ui
