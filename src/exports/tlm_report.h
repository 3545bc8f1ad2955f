// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "decoding/telemetry_record.h"
#include "exports/batch_logs.h"
#include "exports/write_result.h"

namespace oribi2 {

// What the panel shows for one channel: its label, its value text and its unit.
struct PanelRow {
  std::string label;
  std::string value;
  std::string unit;
};

inline constexpr int kReportChannels = 28;  // channels 0 to 27, in pairs
using PanelRows = std::array<PanelRow, kReportChannels>;

// The rows of channels 0 to 27 of `record` as the panel shows them, numbers with `separator`.
PanelRows RecordPanelRows(const TelemetryRecord& record, char separator);

// `text` followed by spaces up to `width`; never cut.
std::string PadRight(std::string text, std::size_t width);

// The report's 17 lines: the title, 55 "=", an empty line, then one line per channel pair
// (0, 1) ... (26, 27).
std::vector<std::string> TlmReportLines(const PanelRows& rows);

// Writes the report at the ".tlm" path derived from `current_file`, whole or not at all, never
// over any of `logs`.
WriteResult WriteTlmReport(const std::filesystem::path& current_file, const PanelRows& rows,
                           const BatchLogs& logs);

}  // namespace oribi2
