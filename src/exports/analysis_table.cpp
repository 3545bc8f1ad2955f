// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/analysis_table.h"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/display_text.h"
#include "exports/number_text.h"
#include "exports/text_file_writer.h"

namespace oribi2 {
namespace {

// Column names of the channels, in channel order; the unit follows from the channel table.
constexpr std::array<std::string_view, kChannelCount> kChannelColumns = {
    "tickcount_hi",          "tickcount_low",         "current_mode",
    "heap_free",             "low_voltage_count",     "battery_voltage",
    "array_x_voltage",       "array_x_plus_current",  "array_x_minus_current",
    "array_y_voltage",       "array_y_plus_current",  "array_y_minus_current",
    "array_z_voltage",       "array_z_plus_current",  "array_z_minus_current",
    "bus_3v3_current",       "bus_5v_current",        "battery_temp",
    "radio_temp",            "last_seen_seq_no",      "next_beacon_enabled",
    "antenna_status",        "magnetometer_x",        "magnetometer_y",
    "magnetometer_z",        "gyroscope_x",           "gyroscope_y",
    "gyroscope_z",           "imu_temp",              "mag_field_f",
    "heading",
};

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void AppendDigits(std::string& out, std::int64_t value, int width) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  const auto length = static_cast<int>(end - text);
  if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
  out.append(text, end);
}

void AppendInteger(std::string& out, std::int64_t value) { AppendDigits(out, value, 0); }

// The first record with each beacon hash, looked up in an open-addressing table of record
// numbers: about 5 bytes per record beside the 8 of the hash column.
class FirstWithHash {
 public:
  explicit FirstWithHash(std::int64_t records)
      : slots_(static_cast<std::size_t>(records + records / 3 + 1), 0) {}

  // The first record before `record` whose beacon has the same hash, or 0 when it is the
  // first; records are offered in order.
  std::int64_t Offer(const RecordOrigins& origins, std::int64_t record) {
    const std::uint64_t hash = origins.Hash(record);
    std::size_t i = static_cast<std::size_t>(hash % slots_.size());
    for (;;) {
      const std::uint32_t held = slots_[i];
      if (held == 0) {
        slots_[i] = static_cast<std::uint32_t>(record);
        return 0;
      }
      if (origins.Hash(held) == hash) return held;
      if (++i == slots_.size()) i = 0;
    }
  }

 private:
  std::vector<std::uint32_t> slots_;
};

}  // namespace

std::string IsoUtcText(std::int64_t unix_millis) {
  const std::int64_t day = FloorDiv(unix_millis, 86'400'000);
  const std::int64_t of_day = unix_millis - day * 86'400'000;
  // Days to the civil calendar (proleptic Gregorian), in 400-year eras starting in March.
  const std::int64_t z = day + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);

  std::string out;
  out.reserve(24);
  if (y < 0) out.push_back('-');
  AppendDigits(out, y < 0 ? -y : y, 4);
  out.push_back('-');
  AppendDigits(out, m, 2);
  out.push_back('-');
  AppendDigits(out, d, 2);
  out.push_back('T');
  AppendDigits(out, of_day / 3'600'000, 2);
  out.push_back(':');
  AppendDigits(out, of_day / 60'000 % 60, 2);
  out.push_back(':');
  AppendDigits(out, of_day / 1000 % 60, 2);
  out.push_back('.');
  AppendDigits(out, of_day % 1000, 3);
  out.push_back('Z');
  return out;
}

void AppendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out.push_back('"');
  for (const char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string AnalysisTableHeader() {
  std::string header = "utc_time,time_source,log,frame_offset,duplicate_of";
  for (int ch = 0; ch < kChannelCount; ++ch) {
    std::string column(kChannelColumns[static_cast<std::size_t>(ch)]);
    if (const std::string_view unit = Channel(ch).unit; !unit.empty()) {
      column += " [";
      column += unit;
      column += ']';
    }
    header.push_back(',');
    AppendCsvField(header, column);
  }
  return header;
}

void AppendAnalysisTableLine(std::string& out, const TelemetryRecord& record,
                             const std::string* log_field, std::int64_t frame_offset,
                             std::int64_t duplicate_of) {
  out += IsoUtcText(record.time.Millis());
  out += record.time.FromStamp() ? ",received," : ",decoded,";
  if (log_field != nullptr) {
    out += *log_field;
    out.push_back(',');
    AppendInteger(out, frame_offset);
  } else {
    out.push_back(',');
  }
  out.push_back(',');
  if (duplicate_of != 0) AppendInteger(out, duplicate_of);
  // The values straight into room at the line's end; the rare value the fast path cannot tell
  // goes through the string path.
  std::size_t used = out.size();
  out.resize(used + kChannelCount * (kGeneralNumberTextFastRoom + 1) + 1);
  for (const double value : ChannelValues(record)) {
    char* field = out.data() + used;
    *field++ = ',';
    if (char* end = WriteGeneralNumberTextFast(field, value, '.')) {
      used = static_cast<std::size_t>(end - out.data());
    } else {
      const std::string slow = GeneralNumberText(value, '.');
      std::memcpy(field, slow.data(), slow.size());
      used = static_cast<std::size_t>(field - out.data()) + slow.size();
    }
  }
  out.resize(used);
  out.push_back('\n');
}

WriteResult WriteAnalysisTable(const std::filesystem::path& path, const RecordStore& store,
                               std::int64_t count, const RecordOrigins& origins, bool dedupe,
                               const BatchLogs& logs) {
  TextFileWriter out(path, logs);
  std::string& block = out.Block();
  block += AnalysisTableHeader();
  block.push_back('\n');

  // Each log's name once, quoted as the table needs it.
  std::vector<std::string> log_fields;
  for (const std::filesystem::path& log : origins.Logs()) {
    log_fields.emplace_back();
    const std::u8string name = log.filename().u8string();
    AppendCsvField(log_fields.back(),
                   EscapeInvalidUtf8(std::string_view(reinterpret_cast<const char*>(name.data()),
                                                      name.size())));
  }
  const std::int64_t with_origin = origins.Count() < count ? origins.Count() : count;
  FirstWithHash first(with_origin);

  for (std::int64_t i = 1; i <= count && out.ok(); ++i) {
    const std::int64_t duplicate_of = i <= with_origin ? first.Offer(origins, i) : 0;
    if (dedupe && duplicate_of != 0) continue;
    if (i <= with_origin) {
      const RecordOrigin& origin = origins.Origin(i);
      AppendAnalysisTableLine(block, store.Records(i), &log_fields[origin.log],
                              origin.frame_offset, duplicate_of);
    } else {
      AppendAnalysisTableLine(block, store.Records(i), nullptr, 0, duplicate_of);
    }
    out.BlockWritten();
  }
  return out.Commit();
}

}  // namespace oribi2
