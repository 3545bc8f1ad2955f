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

// The constant channel table, indexed by channel number 0 to 30.
const std::array<ChannelInfo, kChannelCount>& ChannelTable();

// The stored value of a channel read from the frame.
inline double Calibrate(const ChannelInfo& info, double raw) {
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

inline const ChannelInfo& Channel(int ch) { return ChannelTable()[static_cast<std::size_t>(ch)]; }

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

// Highest frame position that any channel reads: a beacon frame must reach it.
inline constexpr int kLastSamplePosition = 86;

}  // namespace oribi2
