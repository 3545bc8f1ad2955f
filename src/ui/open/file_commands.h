// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <utility>

#include "batch/log_decoder.h"
#include "exports/write_result.h"
#include "ui/common/batch_model.h"
#include "ui/common/batch_worker.h"
#include "ui/common/save_dialog.h"
#include "ui/common/window_view.h"

class QWidget;

namespace oribi2::ui {

// The "TLM File" menu: the report of the record on screen and the magnetometer table of the
// batch, both named after the log decoded last, and the analysis table of the batch (with the
// limits in use). The core writes them on the worker while the window goes on answering; one
// asked for during a run is written from the whole batch once the run ends.
class FileCommands {
 public:
  // `save_dialog` must outlive the commands, or be replaced before it goes.
  FileCommands(BatchModel& model, LogDecoder& decoder, BatchWorker& worker,
               SaveDialog* save_dialog = nullptr)
      : model_(model), decoder_(decoder), worker_(worker), save_dialog_(save_dialog) {}
  void SetSaveDialog(SaveDialog* dialog) { save_dialog_ = dialog; }

  // "Write TLM File": the report of the record the panel shows.
  void WriteReportFile();
  // "Write Mag File": the magnetometer table of every record of the batch.
  void WriteMagTableFile();
  // "Write Analysis Table…": the analysis table of every record of the batch, where the save
  // dialog says; it proposes the "_analysis.csv" path of the log decoded last.
  void WriteAnalysisTableFile();

 private:
  // Has `write` run on the worker and shows its outcome; the two tables show that they are
  // being written (`shown`), the pointer busy meanwhile.
  void WriteAside(const std::filesystem::path& path, std::function<WriteResult()> write,
                  bool shown = true);
  bool RefusedWhileWriting();

  BatchModel& model_;
  LogDecoder& decoder_;
  BatchWorker& worker_;
  SaveDialog* save_dialog_;
};

}  // namespace oribi2::ui
