// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/file_commands.h"

#include <QFileDialog>

#include "exports/analysis_table.h"
#include "exports/output_path.h"

#include "exports/mag_table.h"
#include "exports/tlm_report.h"
#include "ui/main_window.h"
#include "ui/open_command.h"
#include "ui/qt_paths.h"

namespace oribi2::ui {

namespace {
// The status text each command shows when no log has been decoded yet, instead of writing
// anything.
const QString kNoInputFile = QStringLiteral("no input file");

// Report files are plain 8-bit text; the panel's texts are ASCII.
std::string Text(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

QString WriteResultText(const WriteResult& result) {
  // Example: "x.tlm written", or "x.tlm: not written: " followed by the system's error message.
  return result.ok() ? ShownName(result.path) + QStringLiteral(" written")
                     : ShownName(result.path) + QStringLiteral(": not written: ") +
                           ToQString(result.error.message());
}

void FileCommands::WriteReportFile() {
  // CurrentFile() names the log decoded last; the output path is derived from it, so with none
  // there is nothing to name the file after.
  if (open_.CurrentFile().isEmpty()) {
    window_.ShowStatus(kNoInputFile);
    return;
  }
  // The report shows what the panel shows.
  PanelRows rows;
  // Only the first kReportChannels rows are read. Each is converted to local 8-bit text for the
  // report file.
  for (int ch = 0; ch < kReportChannels; ++ch) {
    const ChannelRowText row = window_.RowText(ch);
    rows[static_cast<std::size_t>(ch)] = {Text(row.name), Text(row.value), Text(row.unit)};
  }
  // The report's name is derived from the log's path, and its content is the panel's current rows,
  // not a fresh decoding.
  const WriteResult report =
      WriteTlmReport(ToPath(open_.CurrentFile()), rows, window_.decoder().Logs());
  window_.ShowStatus(WriteResultText(report));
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
  // On success the status line is left as it is; only a failure is reported here.
  if (!table.ok()) window_.ShowStatus(WriteResultText(table));
}

void FileCommands::WriteAnalysisTableFile() {
  if (open_.CurrentFile().isEmpty()) {
    window_.ShowStatus(kNoInputFile);
    return;
  }
  // Without a dialog the command does nothing and leaves the status line as it is.
  if (save_dialog_ == nullptr) return;
  const QString chosen = save_dialog_->ChooseSavePath(
      ToQString(DerivedOutputPath(ToPath(open_.CurrentFile()), kAnalysisSuffix)));
  // An empty answer means the user cancelled, so nothing is written and no status is shown.
  if (chosen.isEmpty()) return;
  const LogDecoder& decoder = window_.decoder();
  const WriteResult table =
      WriteAnalysisTable(ToPath(chosen), decoder.Store(), decoder.RecordCount(),
                         decoder.Origins(), /*dedupe=*/false, decoder.Logs());
  window_.ShowStatus(WriteResultText(table));
}

QString QtSaveDialog::ChooseSavePath(const QString& proposed) {
  QFileDialog dialog(parent_, QStringLiteral("Write Analysis Table"));
  // Qt's own dialog is used rather than the platform's native one.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({QStringLiteral("CSV Files (*.csv)"), QStringLiteral("All Files (*)")});
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.selectFile(proposed);
  // A rejected dialog, or an accepted one with no file selected, gives an empty path, which
  // callers read as cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace oribi2::ui
