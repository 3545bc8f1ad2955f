// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/open/file_commands.h"

#include <QApplication>
#include <optional>

#include "exports/analysis_table.h"
#include "exports/output_path.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

namespace {
// Status shown by all three commands when no log has been decoded yet, so there is no file to name
// the output after.
const QString kNoInputFile = QStringLiteral("no input file");

}  // namespace

// True only while the model is in kWriting, and then the user is told so. A running decode or live
// session is not refused here, because WriteAside lets the output wait its turn.
bool FileCommands::RefusedWhileWriting() {
  if (model_.Busy() != BatchModel::Activity::kWriting) return false;
  model_.ShowStatus(QStringLiteral("A table is being written: wait until it is written"));
  return true;
}

void FileCommands::WriteReportFile() {
  if (model_.CurrentFile().isEmpty()) {
    model_.ShowStatus(kNoInputFile);
    return;
  }
  // The report shows what the panel shows: the record on show.
  const std::filesystem::path current = ToPath(model_.CurrentFile());
  // The position is captured now and passed by value, so the report is of the record on show when
  // asked, even if the scroll bar moves before the worker gets to it.
  const std::int64_t record = model_.Position();
  WriteAside(
      DerivedOutputPath(current, kReportSuffix),
      [this, current, record] { return decoder_.WriteReport(current, record); },
      /*shown=*/false);
}

void FileCommands::WriteMagTableFile() {
  if (model_.CurrentFile().isEmpty()) {
    model_.ShowStatus(kNoInputFile);
    return;
  }
  if (RefusedWhileWriting()) return;
  const std::filesystem::path current = ToPath(model_.CurrentFile());
  WriteAside(DerivedOutputPath(current, kMagSuffix),
             [this, current] { return decoder_.WriteMagTable(current); });
}

void FileCommands::WriteAnalysisTableFile() {
  if (model_.CurrentFile().isEmpty()) {
    model_.ShowStatus(kNoInputFile);
    return;
  }
  // Without a save dialog there is nowhere to ask for a path, so the command does nothing.
  if (save_dialog_ == nullptr || RefusedWhileWriting()) return;
  const QString chosen = save_dialog_->ChooseSavePath(
      {QStringLiteral("Write Analysis Table"),
       ToQString(DerivedOutputPath(ToPath(model_.CurrentFile()), kAnalysisSuffix)),
       QStringLiteral("CSV Files (*.csv)")});
  // An empty path means the dialog was cancelled.
  if (chosen.isEmpty()) return;
  const std::filesystem::path path = ToPath(chosen);
  // A copy: other limits may be loaded while the table is written.
  std::optional<Limits> limits;
  if (const Limits* active = model_.ActiveLimits()) limits = *active;
  WriteAside(path, [this, path, limits] {
    // With no limits in use, nullptr is passed and the table is written without them.
    return decoder_.WriteAnalysisTable(path, /*dedupe=*/false, limits ? &*limits : nullptr);
  });
}

void FileCommands::WriteAside(const std::filesystem::path& path,
                              std::function<WriteResult()> write, bool shown) {
  // A run or a live session stays what the program is busy with; the output waits its turn.
  const bool idle = model_.Busy() == BatchModel::Activity::kIdle;
  if (shown) {
    if (idle) model_.SetBusy(BatchModel::Activity::kWriting);
    model_.ShowStatus(QStringLiteral("Writing %1\u2026").arg(ShownName(path)));
    QApplication::setOverrideCursor(Qt::BusyCursor);
  }
  worker_.Run([write = std::move(write)] { return write(); },
              [this, shown](const WriteResult& result) {
                // The cursor is restored only for shown writes, keeping it paired with the
                // setOverrideCursor above.
                if (shown) {
                  QApplication::restoreOverrideCursor();
                  // The state goes back to idle only from kWriting. When the write began during a
                  // decode, the decode's state is left alone.
                  if (model_.Busy() == BatchModel::Activity::kWriting) {
                    model_.SetBusy(BatchModel::Activity::kIdle);
                  }
                }
                model_.ShowStatus(WriteResultText(result));
              });
}

}  // namespace oribi2::ui
