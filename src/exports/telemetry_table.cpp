// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/telemetry_table.h"

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/number_text.h"
#include "exports/output_path.h"

namespace oribi2 {

namespace {
constexpr int kTableChannels = 29;  // 0 to 28: the computed channels are left out
}

std::string TelemetryTableHeader() {
  std::string header;
  for (int ch = 0; ch < kTableChannels; ++ch) {
    header += Channel(ch).label;
    header += ';';
  }
  return header;
}

void AppendTelemetryTableLine(std::string& block, const TelemetryRecord& record,
                              char decimal_separator) {
  const auto values = ChannelValues<kTableChannels>(record);
  // Fields are written straight into room made at the end of the block; the rare value that
  // needs decimal rounding goes through the string path.
  std::size_t used = block.size();
  block.resize(used + kTableChannels * (kFixedTextFastRoom + 1) + 2);
  for (int ch = 0; ch < kTableChannels; ++ch) {
    const double v = values[static_cast<std::size_t>(ch)];
    char* field = block.data() + used;
    if (char* end = WriteFixedTextFast(field, v, decimal_separator)) {
      *end++ = ';';
      used = static_cast<std::size_t>(end - block.data());
    } else {
      std::string slow;
      AppendFixedText(slow, v, decimal_separator);
      slow.push_back(';');
      block.resize(used);
      block += slow;
      used = block.size();
      block.resize(used + static_cast<std::size_t>(kTableChannels - ch) * (kFixedTextFastRoom + 1) +
                   2);
    }
  }
  block.resize(used);
  block.append("\r\n");
}

TelemetryTableWriter::TelemetryTableWriter(const std::filesystem::path& log, char decimal_separator,
                                           const BatchLogs& logs)
    : out_(DerivedOutputPath(log, kTableSuffix), logs), decimal_separator_(decimal_separator) {
  out_.WriteLine(TelemetryTableHeader());
}

void TelemetryTableWriter::Write(std::span<const TelemetryRecord> records) {
  for (const TelemetryRecord& record : records) {
    if (!out_.ok()) return;
    AppendTelemetryTableLine(out_.Block(), record, decimal_separator_);
    out_.BlockWritten();
  }
}

WriteResult WriteTelemetryTable(const std::filesystem::path& log, const RecordStore& store,
                                std::int64_t count, char decimal_separator, const BatchLogs& logs) {
  TelemetryTableWriter out(log, decimal_separator, logs);
  for (std::int64_t i = 1; i <= count;) {
    const auto records = store.Contiguous(i, count - i + 1);
    out.Write(records);
    i += static_cast<std::int64_t>(records.size());
  }
  return out.Commit();
}

}  // namespace oribi2
