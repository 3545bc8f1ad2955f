// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "decoding/record_store.h"
#include "decoding/time_source.h"
#include "exports/batch_logs.h"
#include "exports/write_result.h"

namespace oribi2 {

inline constexpr std::string_view kMagTableHeader = "timestamp;mag_x;mag_y;mag_z;f;dir";

// One record's line: `time_text` (the record's time as `TimeSource::Text` writes it), channels
// 22, 23, 24 and 29 divided by 1000 (microtesla) and channel 30 (degrees), in general number
// text, separated by ";".
std::string MagTableLine(std::string_view time_text, const TelemetryRecord& record,
                         char decimal_separator);

// Writes the header and records 1 to `count` at the "_mag.csv" path derived from
// `current_file`, whole or not at all, never over any of `logs`; `time` writes the record times.
WriteResult WriteMagTable(const std::filesystem::path& current_file, const RecordStore& store,
                          std::int64_t count, TimeSource& time, char decimal_separator,
                          const BatchLogs& logs);

}  // namespace oribi2
