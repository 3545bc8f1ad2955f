#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "decoding/record_store.h"
#include "exports/batch_logs.h"
#include "exports/write_result.h"

namespace oribi2 {

inline constexpr std::string_view kMagTableHeader = "timestamp;mag_x;mag_y;mag_z;f;dir";

// One record's line: its time text, channels 22, 23, 24 and 29 divided by 1000 (microtesla)
// and channel 30 (degrees), in general number text, separated by ";".
std::string MagTableLine(const TelemetryRecord& record, char decimal_separator);

// Writes the header and records 1 to `count` at the "_mag.csv" path derived from
// `current_file`, whole or not at all, never over any of `logs`.
WriteResult WriteMagTable(const std::filesystem::path& current_file, const RecordStore& store,
                          std::int64_t count, char decimal_separator, const BatchLogs& logs);

}  // namespace oribi2
