// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oribi2 {

// Who shares: the station and the satellite its frames are of, as every SiDS server asks.
struct StationSettings {
  std::string call_sign;
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive
  std::int64_t norad_id = 0;
};

// A beacon to share: the AX.25 frame as received (without its KISS command byte) and its
// reception stamp.
struct SharedFrame {
  std::int64_t millis = 0;  // UTC, since 1970
  std::vector<std::uint8_t> bytes;
  bool operator==(const SharedFrame&) const = default;
};

// A position of degrees with three decimals and its hemisphere's letter: "52.520N", "13.405W".
// A value that rounds to zero takes the north or east letter.
std::string CoordinateText(double degrees, char positive_letter, char negative_letter);

// `text` for a form's field: letters, digits and "-._~" as they are, every other byte %XX.
std::string FormEscaped(std::string_view text);

// The body of the frame's SiDS POST, application/x-www-form-urlencoded: noradID, source,
// timestamp (2026-12-13T14:31:07.412Z), frame (uppercase hex), locator=longLat, longitude and
// latitude.
std::string SidsForm(const StationSettings& station, const SharedFrame& frame);

// Why the text cannot be the setting, as a usage problem that starts with `field`, the name the
// user knows the setting by; "" when it can. A call sign is 1 to 20 letters, digits, "-" or "/";
// a position is "LAT,LON" in decimal degrees (north and east positive) within -90..90 and
// -180..180; a catalogue number is a whole number from 1 on.
std::string CallSignProblem(std::string_view text, std::string_view field = "--station");
std::string ParsePosition(std::string_view text, double& latitude, double& longitude,
                          std::string_view field = "--position");
std::string ParseNoradId(std::string_view text, std::int64_t& id,
                         std::string_view field = "--norad-id");
// A server's address: "http://" or "https://" and a host at least.
std::string ServerUrlProblem(std::string_view url, std::string_view field = "--share");
// Each address sound, and none of them given twice.
std::string ServerListProblem(const std::vector<std::string>& urls,
                              std::string_view field = "--share");

}  // namespace oribi2
