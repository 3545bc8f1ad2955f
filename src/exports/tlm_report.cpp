// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/tlm_report.h"

#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/display_text.h"
#include "exports/output_path.h"
#include "exports/text_file_writer.h"
#include "program_info.h"

namespace oribi2 {

// Turns one record into a two-column text report. RecordPanelRows gives each channel its label,
// display text and unit. TlmReportLines sets the rows side by side with fixed widths.
// WriteTlmReport passes those lines through a TextFileWriter, which commits them whole at the
// ".tlm" path beside the current file.
PanelRows RecordPanelRows(const TelemetryRecord& record, char separator) {
  PanelRows rows;
  for (int ch = 0; ch < kReportChannels; ++ch) {
    const ChannelInfo& info = Channel(ch);
    rows[static_cast<std::size_t>(ch)] = {std::string(info.label),
                                          DisplayText(ch, ChannelValue(record, ch), separator),
                                          std::string(info.unit)};
  }
  return rows;
}

std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::vector<std::string> TlmReportLines(const PanelRows& rows) {
  std::vector<std::string> lines{std::string(kProgramTitle), std::string(55, '='), ""};
  // kReportChannels is 28, an even count, so rows[i + 1] stays in range; the 14 pairs follow the 3
  // heading lines.
  for (std::size_t i = 0; i < rows.size(); i += 2) {
    const PanelRow& a = rows[i];
    const PanelRow& b = rows[i + 1];
    // PadRight only fills and never cuts, so a label longer than 32 shifts the rest of its line to
    // the right.
    lines.push_back(PadRight(a.label, 32) + PadRight(a.value, 10) + PadRight(a.unit, 10) + " |  " +
                    PadRight(b.label, 32) + PadRight(b.value, 10) + PadRight(b.unit, 8));
  }
  return lines;
}

WriteResult WriteTlmReport(const std::filesystem::path& current_file, const PanelRows& rows,
                           const BatchLogs& logs) {
  TextFileWriter out(DerivedOutputPath(current_file, kReportSuffix), logs);
  for (const std::string& line : TlmReportLines(rows)) out.WriteLine(line);
  return out.Commit();
}

}  // namespace oribi2
