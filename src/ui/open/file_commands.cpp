// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/open/file_commands.h"

#include <QApplication>
#include <QEventLoop>
#include <optional>
#include <thread>

#include "exports/analysis_table.h"
#include "exports/mag_table.h"
#include "exports/output_path.h"
#include "exports/tlm_report.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

namespace {
const QString kNoInputFile = QStringLiteral("no input file");

}  // namespace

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
  // The report shows what the panel shows.
  PanelRows rows;
  for (int ch = 0; ch < kReportChannels; ++ch)
    rows[static_cast<std::size_t>(ch)] = window_.RowText(ch);
  const WriteResult report = WriteTlmReport(ToPath(model_.CurrentFile()), rows, model_.Decoder().Logs());
  model_.ShowStatus(WriteResultText(report));
}

void FileCommands::WriteMagTableFile() {
  if (model_.CurrentFile().isEmpty()) {
    model_.ShowStatus(kNoInputFile);
    return;
  }
  if (RefusedWhileWriting()) return;
  const std::filesystem::path current = ToPath(model_.CurrentFile());
  WriteAside(DerivedOutputPath(current, kMagSuffix), [this, current] {
    const LogDecoder& decoder = model_.Decoder();
    return WriteMagTable(current, decoder.Store(), decoder.RecordCount(), decoder.Time(),
                         decoder.DecimalSeparator(), decoder.Logs());
  });
}

void FileCommands::WriteAnalysisTableFile() {
  if (model_.CurrentFile().isEmpty()) {
    model_.ShowStatus(kNoInputFile);
    return;
  }
  if (save_dialog_ == nullptr || RefusedWhileWriting()) return;
  const QString chosen = save_dialog_->ChooseSavePath(
      {QStringLiteral("Write Analysis Table"),
       ToQString(DerivedOutputPath(ToPath(model_.CurrentFile()), kAnalysisSuffix)),
       QStringLiteral("CSV Files (*.csv)")});
  if (chosen.isEmpty()) return;
  const std::filesystem::path path = ToPath(chosen);
  // A copy: other limits may be loaded while the table is written.
  std::optional<Limits> limits;
  if (const Limits* active = model_.ActiveLimits()) limits = *active;
  WriteAside(path, [this, path, &limits] {
    const LogDecoder& decoder = model_.Decoder();
    return WriteAnalysisTable(path, decoder.Store(), decoder.RecordCount(), decoder.Origins(),
                              /*dedupe=*/false, decoder.Logs(), limits ? &*limits : nullptr);
  });
}

void FileCommands::WriteAside(const std::filesystem::path& path,
                              const std::function<WriteResult()>& write) {
  const BatchModel::Activity before = model_.Busy();
  model_.SetBusy(BatchModel::Activity::kWriting);
  model_.ShowStatus(QStringLiteral("Writing %1\u2026").arg(ShownName(path)));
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
  model_.SetBusy(before);
  model_.ShowStatus(WriteResultText(result));
}

}  // namespace oribi2::ui
