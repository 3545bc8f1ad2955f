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
  std::string error;
  const auto path =
      WriteTlmReport(ToPath(open_.CurrentFile()), rows, window_.decoder().Logs(), error);
  window_.ShowStatus(error.empty()
                         ? ToQString(path) + QStringLiteral(" written")
                         : ToQString(path) + QStringLiteral(": not written: ") + ToQString(error));
}

void FileCommands::WriteMagTableFile() {
  if (open_.CurrentFile().isEmpty()) {
    window_.ShowStatus(kNoInputFile);
    return;
  }
  const Decoder& decoder = window_.decoder();
  std::string error;
  const auto path =
      WriteMagTable(ToPath(open_.CurrentFile()), decoder.Store(), decoder.RecordCount(),
                    window_.DecimalSeparator(), decoder.Logs(), error);
  if (!error.empty()) {
    window_.ShowStatus(ToQString(path) + QStringLiteral(": not written: ") + ToQString(error));
  }
}

}  // namespace oribi2::ui
