// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/window_commands.h"

namespace oribi2::ui {

WindowCommands::WindowCommands(WindowView& window, LogDecoder& decoder)
    : dialog_(window.DialogParent()),
      save_dialog_(window.DialogParent()),
      limits_dialog_(window.DialogParent()),
      open_(window, decoder, &dialog_),
      view_(window, decoder),
      files_(window, decoder, open_, &save_dialog_),
      chart_(window, decoder, open_, &save_dialog_),
      limits_(window, decoder, &limits_dialog_),
      live_question_(window.DialogParent()),
      live_(window, decoder, view_, open_, files_, &live_question_) {
  // The analysis table says where each record came from.
  decoder.KeepRecordOrigins(true);
  decoder.AddRunListener(&open_);
  // The batch is judged before the refresh shows its record.
  decoder.AddRunListener(&limits_);
  decoder.AddRunListener(&view_);
  view_.SetLimits(&limits_);
  files_.SetLimits([this] { return limits_.Active(); });
  // Each beacon received live is judged as it arrives.
  QObject::connect(&live_, &LiveReceiver::RecordsArrived,
                   [this](std::int64_t first, std::int64_t last) {
                     for (std::int64_t n = first; n <= last; ++n) limits_.OnNewRecord(n);
                   });
  limits_.SetChangedCallback([this, &window] { view_.ShowRecord(window.RecordPosition()); });
  // The tables are written from the records while the window goes on: no batch meanwhile.
  open_.SetBatchBlocker([this] {
    const QString writing = files_.BatchBlocker();
    return writing.isEmpty() ? live_.BatchBlocker() : writing;
  });
}

}  // namespace oribi2::ui
