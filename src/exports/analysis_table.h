// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "decoding/record_origins.h"
#include "decoding/record_store.h"
#include "decoding/utc_text.h"
#include "exports/batch_logs.h"
#include "limits/limits.h"
#include "exports/write_result.h"

namespace oribi2 {

inline constexpr std::string_view kAnalysisSuffix = "_analysis.csv";


// Appends `field` as a CSV field: as it is, or in double quotes (quotes doubled) when it holds
// a comma, a quote, CR or LF.
void AppendCsvField(std::string& out, std::string_view field);

// Appends channel `ch`'s `value` as the analysis table writes it: with '.', whatever the
// locale.
void AppendAnalysisNumber(std::string& out, int ch, double value);

// The analysis table's header line, without its LF; with limits it ends in out_of_limits.
std::string AnalysisTableHeader(bool with_limits = false);

// Appends `record`'s line of the analysis table, LF included. `log_field` is the log's name as
// a CSV field (null when the record's origin is not known, which leaves log and offset empty);
// `duplicate_of` 0 leaves its field empty. With `limits` the line ends in the names of the
// channels beyond a red limit, separated by spaces.
void AppendAnalysisTableLine(std::string& out, const TelemetryRecord& record,
                             const std::string* log_field, std::int64_t frame_offset,
                             std::int64_t duplicate_of, const Limits* limits = nullptr);

// Writes records 1 to `count` of `store` at `path` as the analysis table: comma-separated,
// "." in every number, LF line ends, one header line, then per record its UTC time and where
// it came from, the first record with the same beacon, and all channels. `origins` tells where
// each record came from; with `dedupe` a record whose beacon an earlier one has is left out;
// with `limits` a last column names the channels beyond a red limit. Whole or not at all;
// never over any of `logs`.
WriteResult WriteAnalysisTable(const std::filesystem::path& path, const RecordStore& store,
                               std::int64_t count, const RecordOrigins& origins, bool dedupe,
                               const BatchLogs& logs, const Limits* limits = nullptr);

// The same table written to `out` (standard output); false when a write failed.
bool WriteAnalysisTable(std::ostream& out, const RecordStore& store, std::int64_t count,
                        const RecordOrigins& origins, bool dedupe, const Limits* limits = nullptr);

}  // namespace oribi2
