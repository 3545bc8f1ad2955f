#include "ui/file_commands.h"

#include "exports/mag_table.h"
#include "exports/tlm_report.h"
#include "ui/main_window.h"
#include "ui/open_command.h"
#include "ui/qt_paths.h"

namespace oribi2::ui {

namespace {
const QString kNoInputFile = QStringLiteral("no input file");

// Report files are plain 8-bit text; the panel's texts are ASCII.
std::string Text(const QString& text) { return text.toLocal8Bit().toStdString(); }

QString NotWrittenText(const WriteResult& result) {
  return ToQString(result.path) + QStringLiteral(": not written: ") +
         ToQString(result.error.message());
}
}  // namespace

void FileCommands::WriteReportFile() {
  if (open_.CurrentFile().isEmpty()) {
    window_.ShowStatus(kNoInputFile);
    return;
  }
  // The report shows what the panel shows.
  PanelRows rows;
  for (int ch = 0; ch < kReportChannels; ++ch) {
    const ChannelRowText row = window_.RowText(ch);
    rows[static_cast<std::size_t>(ch)] = {Text(row.name), Text(row.value), Text(row.unit)};
  }
  const WriteResult report =
      WriteTlmReport(ToPath(open_.CurrentFile()), rows, window_.decoder().Logs());
  window_.ShowStatus(report.ok() ? ToQString(report.path) + QStringLiteral(" written")
                                     : NotWrittenText(report));
}

void FileCommands::WriteMagTableFile() {
  if (open_.CurrentFile().isEmpty()) {
    window_.ShowStatus(kNoInputFile);
    return;
  }
  const LogDecoder& decoder = window_.decoder();
  const WriteResult table =
      WriteMagTable(ToPath(open_.CurrentFile()), decoder.Store(), decoder.RecordCount(),
                    decoder.Time(), window_.DecimalSeparator(), decoder.Logs());
  if (!table.ok()) window_.ShowStatus(NotWrittenText(table));
}

}  // namespace oribi2::ui
