// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_commands.h"

namespace oribi2::ui {

WindowCommands::WindowCommands(WindowView& window, LogDecoder& decoder)
    : dialog_(window.DialogParent()),
      save_dialog_(window.DialogParent()),
      open_(window, decoder, &dialog_),
      view_(window, decoder),
      files_(window, decoder, open_, &save_dialog_),
      chart_(window, decoder, open_, &save_dialog_),
      live_question_(window.DialogParent()),
      live_(window, decoder, view_, open_, files_, &live_question_) {
  // The analysis table says where each record came from.
  decoder.KeepRecordOrigins(true);
  decoder.AddRunListener(&open_);
  decoder.AddRunListener(&view_);
  // The tables are written from the records while the window goes on: no batch meanwhile.
  open_.SetBatchBlocker([this] {
    const QString writing = files_.BatchBlocker();
    return writing.isEmpty() ? live_.BatchBlocker() : writing;
  });
}

}  // namespace oribi2::ui
