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

// `text` as printable UTF-8 that keeps to one line, for a name shown in a line of text: LF, CR
// and tab become \n, \r and \t; every other byte of a character that is not printable (C0 and
// C1 controls, DEL, U+2028, U+2029, the bidirectional formatting characters) and every byte
// that is not part of well-formed UTF-8 becomes \x and two lowercase hex digits. A backslash
// stands for itself.
std::string EscapeControls(std::string_view text);

// `text` as well-formed UTF-8: every byte that is not part of well-formed UTF-8 becomes \x and
// two lowercase hex digits; everything else is kept.
std::string EscapeInvalidUtf8(std::string_view text);

inline constexpr std::string_view kUptimeSuffix = " since last reboot ";

// The uptime line for a channel 1 value in milliseconds: the seconds rounded half to even, then
// FormatUptime and kUptimeSuffix.
std::string UptimeText(double tickcount_low_ms);

}  // namespace oribi2
