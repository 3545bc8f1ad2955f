// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/open/file_commands.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QRegularExpression>
#include <optional>
#include <thread>

#include "exports/analysis_table.h"
#include "exports/mag_table.h"
#include "exports/output_path.h"
#include "exports/tlm_report.h"
#include "ui/open/open_command.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

namespace {
const QString kNoInputFile = QStringLiteral("no input file");

}  // namespace

QString WriteResultText(const WriteResult& result) {
  return result.ok() ? ShownName(result.path) + QStringLiteral(" written")
                     : ShownName(result.path) + QStringLiteral(": not written: ") +
                           ToQString(result.error.message());
}

QString FileCommands::BatchBlocker() const {
  return writing_ ? QStringLiteral(
                        "A table is being written: Open is not available until it is "
                        "written")
                  : QString();
}

bool FileCommands::RefusedWhileWriting() {
  if (!writing_) return false;
  window_.ShowStatus(QStringLiteral("A table is being written: wait until it is written"));
  return true;
}

void FileCommands::WriteReportFile() {
  if (open_.CurrentFile().isEmpty()) {
    window_.ShowStatus(kNoInputFile);
    return;
  }
  // The report shows what the panel shows.
  PanelRows rows;
  for (int ch = 0; ch < kReportChannels; ++ch)
    rows[static_cast<std::size_t>(ch)] = window_.RowText(ch);
  const WriteResult report = WriteTlmReport(ToPath(open_.CurrentFile()), rows, decoder_.Logs());
  window_.ShowStatus(WriteResultText(report));
}

void FileCommands::WriteMagTableFile() {
  if (open_.CurrentFile().isEmpty()) {
    window_.ShowStatus(kNoInputFile);
    return;
  }
  if (RefusedWhileWriting()) return;
  const std::filesystem::path current = ToPath(open_.CurrentFile());
  WriteAside(DerivedOutputPath(current, kMagSuffix), [this, current] {
    return WriteMagTable(current, decoder_.Store(), decoder_.RecordCount(), decoder_.Time(),
                         decoder_.DecimalSeparator(), decoder_.Logs());
  });
}

void FileCommands::WriteAnalysisTableFile() {
  if (open_.CurrentFile().isEmpty()) {
    window_.ShowStatus(kNoInputFile);
    return;
  }
  if (save_dialog_ == nullptr || RefusedWhileWriting()) return;
  const QString chosen = save_dialog_->ChooseSavePath(
      {QStringLiteral("Write Analysis Table"),
       ToQString(DerivedOutputPath(ToPath(open_.CurrentFile()), kAnalysisSuffix)),
       QStringLiteral("CSV Files (*.csv)")});
  if (chosen.isEmpty()) return;
  const std::filesystem::path path = ToPath(chosen);
  // A copy: other limits may be loaded while the table is written.
  std::optional<Limits> limits;
  if (const Limits* active = limits_ ? limits_() : nullptr) limits = *active;
  WriteAside(path, [this, path, &limits] {
    return WriteAnalysisTable(path, decoder_.Store(), decoder_.RecordCount(), decoder_.Origins(),
                              /*dedupe=*/false, decoder_.Logs(), limits ? &*limits : nullptr);
  });
}

void FileCommands::WriteAside(const std::filesystem::path& path,
                              const std::function<WriteResult()>& write) {
  writing_ = true;
  window_.ShowStatus(QStringLiteral("Writing %1\u2026").arg(ShownName(path)));
  QApplication::setOverrideCursor(Qt::BusyCursor);
  WriteResult result;
  QEventLoop loop;
  std::thread worker([&] {
    result = write();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // The records do not change meanwhile: no batch starts, and a batch in progress waits for
  // this command to return.
  loop.exec();
  // The program may be ending: the file is still written whole before it goes.
  worker.join();
  QApplication::restoreOverrideCursor();
  writing_ = false;
  window_.ShowStatus(WriteResultText(result));
}

QString QtSaveDialog::ChooseSavePath(const SaveQuestion& question) {
  QFileDialog dialog(parent_, question.title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({question.filter, QStringLiteral("All Files (*)")});
  const QRegularExpressionMatch suffix =
      QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(question.filter);
  if (suffix.hasMatch()) dialog.setDefaultSuffix(suffix.captured(1));
  dialog.selectFile(question.proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace oribi2::ui
