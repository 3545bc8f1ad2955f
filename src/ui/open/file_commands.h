// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <utility>

#include "exports/write_result.h"
#include "batch/log_decoder.h"
#include "ui/common/batch_model.h"
#include "ui/common/save_dialog.h"
#include "ui/common/window_view.h"

class QWidget;

namespace oribi2::ui {

// The "TLM File" menu: the report of the record on screen and the magnetometer table of the
// batch, both named after the log decoded last, and the analysis table of the batch (with the
// limits in use). The two tables are written on a second thread while the window goes on
// answering; no batch starts meanwhile.
class FileCommands {
 public:
  // `save_dialog` must outlive the commands, or be replaced before it goes.
  FileCommands(BatchModel& model, WindowView& window, SaveDialog* save_dialog = nullptr)
      : model_(model), window_(window), save_dialog_(save_dialog) {}
  void SetSaveDialog(SaveDialog* dialog) { save_dialog_ = dialog; }

  // "Write TLM File": the report of the record the panel shows.
  void WriteReportFile();
  // "Write Mag File": the magnetometer table of every record of the batch.
  void WriteMagTableFile();
  // "Write Analysis Table…": the analysis table of every record of the batch, where the save
  // dialog says; it proposes the "_analysis.csv" path of the log decoded last.
  void WriteAnalysisTableFile();


 private:
  // Runs `write` on a second thread, processing the window's events until it is done, and
  // shows its outcome.
  void WriteAside(const std::filesystem::path& path, const std::function<WriteResult()>& write);
  bool RefusedWhileWriting();

  BatchModel& model_;
  WindowView& window_;
  SaveDialog* save_dialog_;
};

}  // namespace oribi2::ui
