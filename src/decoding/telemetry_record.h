#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace oribi2 {

inline constexpr int kChannelCount = 31;

// One decoded beacon: the time text it was stamped with and its calibrated channel values,
// indexed by channel number 0 to 30.
struct TelemetryRecord {
  std::string timestamp;
  std::array<double, kChannelCount> values{};
};

}  // namespace oribi2
