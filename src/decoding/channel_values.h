// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "decoding/channel_table.h"
#include "decoding/frame_readers.h"
#include "decoding/telemetry_record.h"

namespace oribi2 {

// The constant taken for pi in the heading, a little below pi: headings keep its offset.
inline constexpr double kHeadingPi = 3.14159265242;

// The record of the beacon in `frame` (positions 21 to 86 are read) stamped with `time`. Its
// heading comes from the magnetometer's X and Y and is written to `last_heading`; when X and Y
// are both 0 the record repeats `last_heading` instead.
TelemetryRecord BeaconRecord(const FrameBytes& frame, RecordTime time, double& last_heading);

namespace channel_values_detail {

constexpr double SampleRaw(const TelemetryRecord& record, const ChannelInfo& info) {
  const auto i = static_cast<std::size_t>(info.position - kFirstSamplePosition);
  const auto& s = record.sample;
  switch (info.source) {
    case ChannelSource::kU32:
      return static_cast<std::uint32_t>(s[i]) << 24 | static_cast<std::uint32_t>(s[i + 1]) << 16 |
             static_cast<std::uint32_t>(s[i + 2]) << 8 | s[i + 3];
    case ChannelSource::kU16:
      return s[i] << 8 | s[i + 1];
    case ChannelSource::kS16:
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(s[i] << 8 | s[i + 1]));
    case ChannelSource::kByte:
      return s[i];
    case ChannelSource::kComputed:
      break;
  }
  return 0;
}

constexpr double SampleValue(const TelemetryRecord& record, int ch) {
  const ChannelInfo& info = Channel(ch);
  return Calibrate(info, SampleRaw(record, info));
}

}  // namespace channel_values_detail

// The value of channel `ch` (0 to 30) of `record`, the same double that decoding the beacon
// gives: every reader of channel values goes through here.
inline double ChannelValue(const TelemetryRecord& record, int ch) {
  using channel_values_detail::SampleValue;
  if (ch == channel::kHeading) return record.heading;
  if (ch == channel::kMagneticField) {
    const double x = SampleValue(record, channel::kMagnetometerX);
    const double y = SampleValue(record, channel::kMagnetometerY);
    const double z = SampleValue(record, channel::kMagnetometerZ);
    return std::sqrt((x * x + y * y) + z * z);
  }
  return SampleValue(record, ch);
}

// Channels 0 to `Count` - 1 of `record`, by ChannelValue.
template <int Count = kChannelCount>
std::array<double, Count> ChannelValues(const TelemetryRecord& record) {
  std::array<double, Count> values;
  [&]<std::size_t... ch>(std::index_sequence<ch...>) {
    ((values[ch] = ChannelValue(record, static_cast<int>(ch))), ...);
  }(std::make_index_sequence<Count>());
  return values;
}

}  // namespace oribi2
