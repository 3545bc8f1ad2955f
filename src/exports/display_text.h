// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace oribi2 {

// A channel's value as the panel shows it: integer text or two decimals, by its display class.
std::string DisplayText(int channel, double value, char decimal_separator);

// "1d 02:03:04" for 93784 seconds: days (unbounded, negative for negative counts), then hours,
// minutes and seconds of two digits each, always in range.
std::string FormatUptime(std::int64_t seconds);

// `text` with every control character written as an escape (\n, \t, \x1b), so that a
// name shown in a line of text keeps to that line.
std::string EscapeControls(std::string_view text);

inline constexpr std::string_view kUptimeSuffix = " since last reboot ";

// The uptime line for a channel 1 value in milliseconds: the seconds rounded half to even, then
// FormatUptime and kUptimeSuffix.
std::string UptimeText(double tickcount_low_ms);

}  // namespace oribi2
