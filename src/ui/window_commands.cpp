// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_commands.h"

#include "ui/main_window.h"

namespace oribi2::ui {

WindowCommands::WindowCommands(MainWindow& window)
    : dialog_(&window),
      save_dialog_(&window),
      open_(window, &dialog_),
      view_(window),
      files_(window, open_, &save_dialog_),
      chart_(window) {
  // The analysis table says where each record came from.
  window.decoder().KeepRecordOrigins(true);
  window.decoder().AddRunListener(&open_);
  window.decoder().AddRunListener(&view_);
}

}  // namespace oribi2::ui
