// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "decoding/channel_table.h"
#include "decoding/telemetry_record.h"

namespace oribi2 {

// Channels whose value is offset - raw * factor of a 16-bit raw value: one run of channels.
inline constexpr int kFirstCalibrated = 5;
inline constexpr int kCalibratedChannels = 12;
constexpr bool CalibratedChannel(int ch) {
  return Channel(ch).calibration == Calibration::kOffsetMinus &&
         Channel(ch).source == ChannelSource::kU16;
}
static_assert([] {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const bool in_range = ch >= kFirstCalibrated && ch < kFirstCalibrated + kCalibratedChannels;
    if (CalibratedChannel(ch) != in_range) return false;
    if (Channel(ch).calibration == Calibration::kOffsetMinus && !in_range) return false;
  }
  return true;
}());

template <int Ch>
std::uint32_t CalibratedRaw(const TelemetryRecord& record) {
  constexpr auto kAt = static_cast<std::size_t>(Channel(Ch).position - kFirstSamplePosition);
  return static_cast<std::uint32_t>(record.sample[kAt] << 8) | record.sample[kAt + 1];
}

// The texts of each calibrated channel's recent raw values, for one table on one thread: a
// value is made from its raw value alone, and telemetry repeats few of them, so most texts are
// copied, not made. All zero at first: empty.
template <std::size_t Room>
struct CalibratedTexts {
  struct Entry {
    std::uint32_t key;  // made from the raw value, never 0; 0: empty
    std::uint8_t length;
    char text[Room];
  };
  static constexpr std::size_t kEntries = 64;  // by the raw value's low bits
  std::array<std::array<Entry, kEntries>, kCalibratedChannels> channels;

  Entry& Of(int ch, std::uint32_t raw) {
    return channels[static_cast<std::size_t>(ch - kFirstCalibrated)][raw % kEntries];
  }
};

}  // namespace oribi2
