// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace oribi2 {

inline constexpr int kChannelCount = 31;

// When a record was stamped: milliseconds since 1970-01-01 00:00 UTC, and whether a reception
// stamp gave them rather than the clock at decoding. One word for both: a store of a million
// records feels every byte, and the millisecond count needs far fewer than 63 bits.
class RecordTime {
 public:
  constexpr RecordTime() = default;
  constexpr RecordTime(std::int64_t millis, bool from_stamp)
      : bits_(static_cast<std::int64_t>(static_cast<std::uint64_t>(millis) << 1) |
              (from_stamp ? 1 : 0)) {}

  constexpr std::int64_t Millis() const { return bits_ >> 1; }
  constexpr bool FromStamp() const { return (bits_ & 1) != 0; }
  constexpr bool operator==(const RecordTime&) const = default;

 private:
  std::int64_t bits_ = 0;
};

// The frame positions of a beacon's housekeeping sample, which every channel is read from.
inline constexpr int kFirstSamplePosition = 21;
inline constexpr int kLastSamplePosition = 86;
inline constexpr std::size_t kSampleSize = kLastSamplePosition - kFirstSamplePosition + 1;

// One decoded beacon, as small as its beacon: the time it was stamped with, its sample bytes
// and its heading, which depends on earlier records. The channel values are computed from
// these where they are read (ChannelValue), a few operations each.
struct TelemetryRecord {
  RecordTime time;
  // Channel 30 as the decoder carried it to this record: a record with X = Y = 0 repeats it.
  double heading = 0;
  std::array<std::uint8_t, kSampleSize> sample{};  // frame positions 21 to 86
};

}  // namespace oribi2
