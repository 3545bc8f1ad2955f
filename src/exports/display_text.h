#pragma once

#include <cstdint>
#include <string>

namespace oribi2 {

// A channel's value as the panel shows it: integer text or two decimals, by its display class.
std::string DisplayText(int channel, double value, char decimal_separator);

// "1d 02:03:04" for 93784 seconds: days (unbounded, negative for negative counts), then hours,
// minutes and seconds of two digits each, always in range.
std::string FormatUptime(std::int64_t seconds);

inline constexpr std::string_view kUptimeSuffix = " since last reboot ";

// The uptime line for a channel 1 value in milliseconds: the seconds rounded half to even, then
// FormatUptime and kUptimeSuffix.
std::string UptimeText(double tickcount_low_ms);

}  // namespace oribi2
