// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "decoding/record_store.h"
#include "exports/batch_logs.h"
#include "exports/text_file_writer.h"
#include "exports/write_result.h"

namespace oribi2 {

// Writes records 1 to `count` of `store` as the semicolon-separated table at the log's derived
// ".csv" path: a header of the labels of channels 0 to 28, then per record the 29 values with
// two decimals, every field followed by ";", every line by CR LF. Whole or not at all; never
// over any of `logs`.
WriteResult WriteTelemetryTable(const std::filesystem::path& log, const RecordStore& store,
                                std::int64_t count, char decimal_separator, const BatchLogs& logs);

// The same table written in steps: the header at once, then the records in the order given,
// committed whole at the end. Not committing leaves no table and an earlier one untouched.
class TelemetryTableWriter {
 public:
  TelemetryTableWriter(const std::filesystem::path& log, char decimal_separator,
                       const BatchLogs& logs);
  void Write(std::span<const TelemetryRecord> records);
  WriteResult Commit() { return out_.Commit(); }

 private:
  TextFileWriter out_;
  char decimal_separator_;
};

// Appends one record's line, with its CR LF.
void AppendTelemetryTableLine(std::string& block, const TelemetryRecord& record,
                              char decimal_separator);

// The table's header line, without CR LF.
std::string TelemetryTableHeader();

}  // namespace oribi2
