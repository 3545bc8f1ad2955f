// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "decoding/telemetry_record.h"

namespace oribi2 {

// How a channel's raw value is taken from the frame.
enum class ChannelSource : std::uint8_t { kU32, kU16, kS16, kByte, kComputed };

// How the raw value becomes the stored value, evaluated in double precision as written.
enum class Calibration : std::uint8_t {
  kRaw,          // raw
  kOffsetMinus,  // offset - raw * factor
  kTimes,        // raw * factor
  kDividedBy,    // raw / factor
  kComputed,     // derived from other channels
};

// How the record view shows a channel.
enum class DisplayClass : std::uint8_t { kInteger, kFixed2 };

struct ChannelInfo {
  std::string_view label;  // always 19 characters
  std::string_view unit;
  int position;  // first frame position read; 0 for computed channels
  ChannelSource source;
  Calibration calibration;
  double offset;
  double factor;
  DisplayClass display;
};

namespace channel_table_detail {

using S = ChannelSource;
using D = DisplayClass;

// Division by 100 or 1000 stays a division: the stored double is the correctly rounded
// quotient, not a product with an inexact reciprocal.
constexpr ChannelInfo Raw(std::string_view label, int pos, S src) {
  return {label, "", pos, src, Calibration::kRaw, 0.0, 1.0, D::kInteger};
}
constexpr ChannelInfo Cal(std::string_view label, std::string_view unit, int pos, double offset,
                          double factor) {
  return {label, unit, pos, S::kU16, Calibration::kOffsetMinus, offset, factor, D::kFixed2};
}
constexpr ChannelInfo Div(std::string_view label, std::string_view unit, int pos, double divisor) {
  return {label, unit, pos, S::kS16, Calibration::kDividedBy, 0.0, divisor, D::kFixed2};
}
constexpr ChannelInfo Mag(std::string_view label, int pos) {
  return {label, "nT", pos, S::kS16, Calibration::kTimes, 0.0, 10.0, D::kInteger};
}
constexpr ChannelInfo Computed(std::string_view label, std::string_view unit) {
  return {label, unit, 0, S::kComputed, Calibration::kComputed, 0.0, 1.0, D::kInteger};
}

inline constexpr std::array<ChannelInfo, kChannelCount> kTable = {{
    Raw("tickcount _hi      ", 21, S::kU32),
    Raw("tickcount_low      ", 25, S::kU32),
    Raw("current mode       ", 29, S::kByte),
    Raw("heap free          ", 30, S::kU32),
    Raw("low voltage count  ", 34, S::kU16),
    Cal("Battery Voltage    ", "V", 36, 9.779749, 0.010101),
    Cal("Array X Voltage    ", "V", 38, 34.878716, 0.035843),
    Cal("Array X+ Current   ", "mA", 40, 695.416728, 0.543156),
    Cal("Array X- Current   ", "mA", 42, 695.416728, 0.543156),
    Cal("Array Y Voltage    ", "V", 44, 34.878716, 0.035843),
    Cal("Array Y+ Current   ", "mA", 46, 695.416728, 0.543156),
    Cal("Array Y- Current   ", "mA", 48, 695.416728, 0.543156),
    Cal("Array Z Voltage    ", "V", 50, 8.723841, 0.009124),
    Cal("Array Z+ Current   ", "mA", 52, 528.509296, 0.543119),
    Cal("Array Z- Current   ", "mA", 54, 528.509296, 0.543119),
    Cal("3V3 Bus Current    ", "mA", 56, 4636.008505, 5.431053),
    Cal("5V Bus Current     ", "mA", 58, 5285.092963, 5.431194),
    Div("Battery Temp       ", "C", 60, 100.0),
    Div("Radio Temp         ", "C", 62, 100.0),
    Raw("last seen seq no.  ", 64, S::kU32),
    Raw("next beacon enabled", 68, S::kU32),
    Raw("Antenna Status     ", 72, S::kByte),
    Mag("Magnetometer X     ", 73),
    Mag("Magnetometer Y     ", 75),
    Mag("Magnetometer Z     ", 77),
    Div("Gyroscope X        ", "deg/s", 79, 1000.0),
    Div("Gyroscope Y        ", "deg/s", 81, 1000.0),
    Div("Gyroscope Z        ", "deg/s", 83, 1000.0),
    Div("IMU Temp           ", "C", 85, 100.0),
    Computed("calc. mag. field F ", "nT"),
    Computed("heading            ", "deg"),
}};

}  // namespace channel_table_detail

// The constant channel table, indexed by channel number 0 to 30. In the header so that the
// channel values, computed wherever they are read, fold its constants in.
inline constexpr const std::array<ChannelInfo, kChannelCount>& kChannelTable =
    channel_table_detail::kTable;
constexpr const std::array<ChannelInfo, kChannelCount>& ChannelTable() { return kChannelTable; }

// The value of a channel from its raw value.
constexpr double Calibrate(const ChannelInfo& info, double raw) {
  switch (info.calibration) {
    case Calibration::kOffsetMinus:
      return info.offset - raw * info.factor;
    case Calibration::kTimes:
      return raw * info.factor;
    case Calibration::kDividedBy:
      return raw / info.factor;
    case Calibration::kRaw:
    case Calibration::kComputed:
      break;
  }
  return raw;
}

constexpr const ChannelInfo& Channel(int ch) {
  return kChannelTable[static_cast<std::size_t>(ch)];
}

// A channel's name as the analysis table's column and the limits file's table (battery_voltage),
// without its unit, in channel order.
inline constexpr std::array<std::string_view, kChannelCount> kChannelColumns = {
    "tickcount_hi",          "tickcount_low",         "current_mode",
    "heap_free",             "low_voltage_count",     "battery_voltage",
    "array_x_voltage",       "array_x_plus_current",  "array_x_minus_current",
    "array_y_voltage",       "array_y_plus_current",  "array_y_minus_current",
    "array_z_voltage",       "array_z_plus_current",  "array_z_minus_current",
    "bus_3v3_current",       "bus_5v_current",        "battery_temp",
    "radio_temp",            "last_seen_seq_no",      "next_beacon_enabled",
    "antenna_status",        "magnetometer_x",        "magnetometer_y",
    "magnetometer_z",        "gyroscope_x",           "gyroscope_y",
    "gyroscope_z",           "imu_temp",              "mag_field_f",
    "heading",
};
constexpr std::string_view ChannelColumnName(int ch) {
  return kChannelColumns[static_cast<std::size_t>(ch)];
}

// Channels that code picks by number rather than by walking the table.
namespace channel {
inline constexpr int kTickCountLow = 1;  // milliseconds since the last reboot: the uptime
inline constexpr int kBatteryVoltage = 5;
inline constexpr int kMagnetometerX = 22;
inline constexpr int kMagnetometerY = 23;
inline constexpr int kMagnetometerZ = 24;
inline constexpr int kMagneticField = 29;  // F, the length of the vector X, Y, Z
inline constexpr int kHeading = 30;
}  // namespace channel

}  // namespace oribi2
