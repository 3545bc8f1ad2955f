// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/frame_listing.h"

#include <charconv>
#include <cmath>

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "decoding/utc_text.h"
#include "exports/analysis_table.h"
#include "exports/display_text.h"

namespace oribi2 {
namespace {

// Formats with std::to_chars into a 24-byte buffer, which holds any int64 (at most 20 characters
// with the minus sign), then appends up to the end it returns: -42 appends "-42".
void AppendInteger(std::string& out, std::int64_t value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

// Grows the string once, by two characters a byte, then writes the digits in place through a
// pointer: an empty span appends nothing, and {0x0A, 0xFF} appends "0AFF".
void AppendHex(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::size_t used = out.size();
  out.resize(used + 2 * bytes.size());
  char* p = out.data() + used;
  for (const std::uint8_t b : bytes) {
    *p++ = kDigits[b >> 4];
    *p++ = kDigits[b & 0x0F];
  }
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Only the quote, the backslash and bytes below 0x20 are escaped; bytes from 0x80 up are
    // copied unchanged, so a multi-byte character stays whole.
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      out += "\\u00";
      out.push_back(kDigits[u >> 4]);
      out.push_back(kDigits[u & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// Invalid UTF-8 is escaped before CSV quoting, so the field is valid text; the result is what
// AppendFrameCsvLine takes as log_field, so one field serves every frame of a log.
std::string FrameListingLogField(std::string_view log) {
  std::string field;
  AppendCsvField(field, EscapeInvalidUtf8(log));
  return field;
}

std::string FrameListingLogJson(std::string_view log) {
  std::string json;
  AppendJsonString(json, EscapeInvalidUtf8(log));
  return json;
}

void AppendFrameCsvLine(std::string& out, std::string_view log_field, const FrameReport& frame) {
  out += log_field;
  out.push_back(',');
  AppendInteger(out, frame.number);
  out.push_back(',');
  AppendInteger(out, frame.offset);
  out.push_back(',');
  AppendInteger(out, frame.length);
  out.push_back(',');
  out += VerdictName(frame.verdict);
  out.push_back(',');
  // Record 0 stands for no record: the CSV field stays empty, while the JSON line writes null for
  // it.
  if (frame.record != 0) AppendInteger(out, frame.record);
  out.push_back(',');
  // A call sign is 7-bit characters: a comma, quote or line end in it needs quoting.
  AppendCsvField(out, EscapeInvalidUtf8(FrameSourceAddress(frame.bytes, frame.length)));
  out.push_back(',');
  AppendHex(out, frame.bytes);
  out.push_back('\n');
}

void AppendFrameJsonLine(std::string& out, std::string_view log_json, const FrameReport& frame) {
  out += "{\"log\":";
  out += log_json;
  out += ",\"frame\":";
  AppendInteger(out, frame.number);
  out += ",\"offset\":";
  AppendInteger(out, frame.offset);
  out += ",\"length\":";
  AppendInteger(out, frame.length);
  out += ",\"verdict\":\"";
  out += VerdictName(frame.verdict);
  out += "\",\"record\":";
  if (frame.record != 0) {
    AppendInteger(out, frame.record);
  } else {
    out += "null";
  }
  out += ",\"source\":";
  const std::string source = FrameSourceAddress(frame.bytes, frame.length);
  // An empty source address writes null, where the CSV line writes an empty field.
  if (source.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, EscapeInvalidUtf8(source));
  }
  out += ",\"hex\":\"";
  AppendHex(out, frame.bytes);
  out += "\"}\n";
}

void AppendBeaconJsonLine(std::string& out, const TelemetryRecord& record, std::int64_t number) {
  out += "{\"utc_time\":";
  // FromStamp false writes null; otherwise the milliseconds go through UtcText in its ISO form,
  // inside quotes.
  if (record.time.FromStamp()) {
    out.push_back('"');
    out += UtcText(record.time.Millis(), UtcForm::kIso);
    out.push_back('"');
  } else {
    out += "null";
  }
  out += ",\"record\":";
  AppendInteger(out, number);
  const auto values = ChannelValues(record);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    out += ",\"";
    out += ChannelColumnName(ch);
    out += "\":";
    const double value = values[static_cast<std::size_t>(ch)];
    // JSON has no NaN or Infinity, so a non-finite channel value becomes null; finite values are
    // written by AppendAnalysisNumber.
    if (std::isfinite(value)) {
      AppendAnalysisNumber(out, ch, value);
    } else {
      out += "null";
    }
  }
  out += "}\n";
}

}  // namespace oribi2
