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

// One decoded beacon: the time it was stamped with and its calibrated channel values, indexed
// by channel number 0 to 30.
struct TelemetryRecord {
  RecordTime time;
  std::array<double, kChannelCount> values{};
};

}  // namespace oribi2
