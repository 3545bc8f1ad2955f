#include "ui/file_commands.h"

#include <QLabel>
#include <QLineEdit>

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

void FileCommands::WriteTLMFile_Click() {
  if (open_.CurrentFile().isEmpty()) {
    form_.Text4()->setText(kNoInputFile);
    return;
  }
  // The report shows what the panel shows.
  PanelRows rows;
  for (int ch = 0; ch < kReportChannels; ++ch) {
    rows[static_cast<std::size_t>(ch)] = {Text(form_.Label1(ch)->text()),
                                          Text(form_.Text1(ch)->text()),
                                          Text(form_.Label2(ch)->text())};
  }
  std::string error;
  const auto path =
      WriteTlmReport(ToPath(open_.CurrentFile()), rows, form_.decoder().Logs(), error);
  form_.Text4()->setText(error.empty() ? ToQString(path) + QStringLiteral(" written")
                                       : ToQString(path) + QStringLiteral(": not written: ") +
                                             ToQString(error));
}

void FileCommands::MnuWriteMagFile_Click() {
  if (open_.CurrentFile().isEmpty()) {
    form_.Text4()->setText(kNoInputFile);
    return;
  }
  const LogDecoder& decoder = form_.decoder();
  std::string error;
  const auto path = WriteMagTable(ToPath(open_.CurrentFile()), decoder.Store(),
                                  decoder.RecordCount(), form_.DecimalSeparator(), decoder.Logs(),
                                  error);
  if (!error.empty()) {
    form_.Text4()->setText(ToQString(path) + QStringLiteral(": not written: ") + ToQString(error));
  }
}

}  // namespace oribi2::ui
