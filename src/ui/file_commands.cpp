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

QString NotWrittenText(const WriteResult& result) {
  return ToQString(result.path) + QStringLiteral(": not written: ") +
         ToQString(result.error.message());
}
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
  const WriteResult report =
      WriteTlmReport(ToPath(open_.CurrentFile()), rows, form_.decoder().Logs());
  form_.Text4()->setText(report.ok() ? ToQString(report.path) + QStringLiteral(" written")
                                     : NotWrittenText(report));
}

void FileCommands::MnuWriteMagFile_Click() {
  if (open_.CurrentFile().isEmpty()) {
    form_.Text4()->setText(kNoInputFile);
    return;
  }
  const LogDecoder& decoder = form_.decoder();
  const WriteResult table =
      WriteMagTable(ToPath(open_.CurrentFile()), decoder.Store(), decoder.RecordCount(),
                    form_.DecimalSeparator(), decoder.Logs());
  if (!table.ok()) form_.Text4()->setText(NotWrittenText(table));
}

}  // namespace oribi2::ui
