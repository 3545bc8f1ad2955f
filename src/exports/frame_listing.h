// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "decoding/frame_verdict.h"
#include "decoding/telemetry_record.h"

namespace oribi2 {

// The frame listing's CSV header line, without its LF.
inline constexpr std::string_view kFrameListingHeader =
    "log,frame,offset,length,verdict,record,source,hex";

// `log` (bytes as given) as a field of the frame listing: CSV-quoted where it needs it, bytes
// that are not well-formed UTF-8 written \xNN.
std::string FrameListingLogField(std::string_view log);
// The same name as a JSON string, quotes included.
std::string FrameListingLogJson(std::string_view log);

// Appends `frame`'s line of the frame listing as CSV (RFC 4180, ',' separated), LF included.
// `log_field` comes from FrameListingLogField.
void AppendFrameCsvLine(std::string& out, std::string_view log_field, const FrameReport& frame);
// The same line as one JSON object: "record" and "source" are null where the CSV leaves them
// empty. `log_json` comes from FrameListingLogJson.
void AppendFrameJsonLine(std::string& out, std::string_view log_json, const FrameReport& frame);

// Appends a beacon's line as one JSON object, LF included: its UTC time (ISO 8601 with
// milliseconds and Z, or null when only its decode time is known), its record number and every
// channel by its analysis-table name, numbers with '.' as the analysis table writes them (null
// for one that is not finite).
void AppendBeaconJsonLine(std::string& out, const TelemetryRecord& record, std::int64_t number);

// Appends `bytes` in uppercase hex, two digits a byte.
void AppendHex(std::string& out, std::span<const std::uint8_t> bytes);
// Appends `text` (well-formed UTF-8) as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace oribi2
