// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/mag_table.h"

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/number_text.h"
#include "exports/output_path.h"
#include "exports/text_file_writer.h"

namespace oribi2 {

std::string MagTableLine(std::string_view time_text, const TelemetryRecord& record,
                         char decimal_separator) {
  std::string line(time_text);
  // Nanotesla in the record, microtesla in the table.
  for (int ch : {channel::kMagnetometerX, channel::kMagnetometerY, channel::kMagnetometerZ,
                 channel::kMagneticField}) {
    line += ';';
    // GeneralNumberText drops trailing zeros and the separator: 48000 nT gives "48", and 23456 nT
    // gives "23.456".
    line += GeneralNumberText(ChannelValue(record, ch) / 1000, decimal_separator);
  }
  line += ';';
  // The heading is written as stored, without the division by 1000.
  line += GeneralNumberText(ChannelValue(record, channel::kHeading), decimal_separator);
  return line;
}

WriteResult WriteMagTable(const std::filesystem::path& current_file, const RecordStore& store,
                          std::int64_t count, TimeSource& time, char decimal_separator,
                          const BatchLogs& logs) {
  TextFileWriter out(DerivedOutputPath(current_file, kMagSuffix), logs);
  out.WriteLine(kMagTableHeader);
  // Records are numbered from 1, so a count of 0 or less writes the header only; the loop also
  // stops once out.ok() turns false, so nothing more is written after a failure.
  for (std::int64_t i = 1; i <= count && out.ok(); ++i) {
    const TelemetryRecord& record = store.Records(i);
    out.WriteLine(MagTableLine(time.Text(record.time), record, decimal_separator));
  }
  return out.Commit();
}

}  // namespace oribi2
