// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/display_text.h"

#include <cmath>

#include "decoding/channel_table.h"
#include "exports/number_text.h"

namespace oribi2 {

std::string DisplayText(int channel, double value, char decimal_separator) {
  return Channel(channel).display == DisplayClass::kInteger ? IntegerText(value)
                                                            : FixedText(value, decimal_separator);
}

std::string FormatUptime(std::int64_t seconds) {
  const auto s = static_cast<double>(seconds);
  const double d = std::floor(s / 86400);
  const double h = std::floor((s - 86400 * d) / 3600);
  const double m = std::floor((s - 86400 * d - 3600 * h) / 60);
  const double sec = s - 86400 * d - 3600 * h - 60 * m;
  auto two = [](double v) {
    std::string text = IntegerText(v);
    if (v < 10) text.insert(text.begin(), '0');
    return text;
  };
  return GeneralNumberText(d, '.') + "d " + two(h) + ":" + two(m) + ":" + two(sec);
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    }
  }
  return out;
}

std::string UptimeText(double tickcount_low_ms) {
  const double seconds = std::nearbyint(tickcount_low_ms / 1000);
  return FormatUptime(static_cast<std::int64_t>(seconds)) + std::string(kUptimeSuffix);
}

}  // namespace oribi2
