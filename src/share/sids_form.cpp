// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/sids_form.h"

#include <array>
#include <charconv>
#include <set>
#include <cmath>

#include "decoding/utc_text.h"

namespace oribi2 {
namespace {

// Uppercase digits, shared by the %XX escapes and the frame's hex.
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Only fixed notation is read and the whole text must be used, so "1e3" and "52.5 " both fail. A
// non-finite result also fails.
bool ParseDouble(std::string_view text, double& value) {
  if (text.empty() || text.front() == '+') return false;
  const auto [ptr, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

// Example: -13.4049 gives 13404.9, rounded to 13405, so "13.405W".
std::string CoordinateText(double degrees, char positive_letter, char negative_letter) {
  // Rounded once, here: the sign follows the rounded value, so -0.0004 reads 0.000N.
  const double thousandths = std::round(std::fabs(degrees) * 1000);
  const bool negative = degrees < 0 && thousandths > 0;
  // 32 characters are ample for three decimals of values up to 180.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                    thousandths / 1000, std::chars_format::fixed, 3);
  std::string text(buffer.data(), result.ptr);
  text += negative ? negative_letter : positive_letter;
  return text;
}

// A space becomes %20, not '+'. A byte of 0x80 or above is escaped alone, so one UTF-8 character
// gives several %XX. "DL1/ABC" gives "DL1%2FABC".
std::string FormEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '.' || b == '_' || b == '~') {
      out += c;
    } else {
      out += '%';
      // High nibble first: 0x2F gives '2' then 'F'.
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 0x0F];
    }
  }
  return out;
}

// Each byte gives two uppercase digits: bytes 0x0A, 0xFF give "0AFF". The timestamp is escaped for
// its colons (%3A). The catalogue number and coordinates contain only characters that need no
// escape.
std::string SidsForm(const StationSettings& station, const SharedFrame& frame) {
  std::string hex;
  hex.reserve(frame.bytes.size() * 2);
  for (const std::uint8_t b : frame.bytes) {
    hex += kHexDigits[b >> 4];
    hex += kHexDigits[b & 0x0F];
  }
  std::string body = "noradID=" + std::to_string(station.norad_id);
  body += "&source=" + FormEscaped(station.call_sign);
  body += "&timestamp=" + FormEscaped(UtcText(frame.millis, UtcForm::kIso));
  body += "&frame=" + hex;
  body += "&locator=longLat";
  body += "&longitude=" + CoordinateText(station.longitude, 'E', 'W');
  body += "&latitude=" + CoordinateText(station.latitude, 'N', 'S');
  return body;
}

// Checks run in order (empty, more than 20 bytes, then each character) and the first failure is
// returned. Only ASCII letters pass.
std::string CallSignProblem(std::string_view text, std::string_view field) {
  const std::string name(field);
  if (text.empty()) return name + " needs a call sign";
  if (text.size() > 20) return name + " takes a call sign of at most 20 characters";
  for (const char c : text) {
    const bool fits = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '/';
    if (!fits) return name + " takes letters, digits, '-' and '/' only";
  }
  return "";
}

// The text is split at its first comma, so a second comma lands in the longitude and fails it, as
// does a space after the comma. The outputs are written only on success and stay as they were on
// any problem.
std::string ParsePosition(std::string_view text, double& latitude, double& longitude,
                          std::string_view field) {
  const std::string name(field);
  const std::string problem = name + " needs LAT,LON in decimal degrees (52.52,13.405)";
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return problem;
  double lat = 0;
  double lon = 0;
  if (!ParseDouble(text.substr(0, comma), lat) || !ParseDouble(text.substr(comma + 1), lon)) {
    return problem;
  }
  if (lat < -90 || lat > 90) return name + ": the latitude lies within -90 to 90";
  if (lon < -180 || lon > 180) return name + ": the longitude lies within -180 to 180";
  latitude = lat;
  longitude = lon;
  return "";
}

// Rejected: "0", "-5", "25544x", and numbers too large for 64 bits. `id` is written only on
// success.
std::string ParseNoradId(std::string_view text, std::int64_t& id, std::string_view field) {
  std::int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || n < 1) {
    return std::string(field) +
           " needs the satellite's catalogue number (a whole number from 1)";
  }
  id = n;
  return "";
}

std::string ServerUrlProblem(std::string_view url, std::string_view field) {
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (url.substr(0, scheme.size()) == scheme && url.size() > scheme.size()) {
      for (const char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
          return std::string(field) + " takes a URL without spaces or control characters";
        }
      }
      return "";
    }
  }
  return std::string(field) + " needs an http:// or https:// URL";
}

std::string ServerListProblem(const std::vector<std::string>& urls, std::string_view field) {
  std::set<std::string_view> seen;
  for (const std::string& url : urls) {
    if (std::string problem = ServerUrlProblem(url, field); !problem.empty()) return problem;
    if (!seen.insert(url).second) return std::string(field) + " " + url + " is given twice";
  }
  return "";
}

}  // namespace oribi2
