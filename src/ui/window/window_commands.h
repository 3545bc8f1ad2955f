// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/log_decoder.h"
#include "ui/chart/chart_commands.h"
#include "ui/open/file_commands.h"
#include "ui/limits/limits_monitor.h"
#include "ui/live/live_dialog.h"
#include "ui/live/live_receiver.h"
#include "ui/open/open_command.h"
#include "ui/panel/record_view.h"
#include "ui/common/window_view.h"

namespace oribi2::ui {

// The window's commands beyond its own: Open with the busy pointer, the record view, the
// "TLM File" menu, the chart's context menu and live reception, with the real dialogs. Created once by the
// window, whose menu actions call them; adds the run listeners in their order (busy pointer
// first, then the run-end refresh).
class WindowCommands {
 public:
  WindowCommands(WindowView& window, LogDecoder& decoder);

  OpenCommand& Open() { return open_; }
  RecordView& View() { return view_; }
  FileCommands& Files() { return files_; }
  ChartCommands& Chart() { return chart_; }
  LiveReceiver& Live() { return live_; }
  LimitsMonitor& Limits() { return limits_; }

 private:
  QtFileDialog dialog_;
  QtSaveDialog save_dialog_;
  QtLimitsDialog limits_dialog_;
  OpenCommand open_;
  RecordView view_;
  FileCommands files_;
  ChartCommands chart_;
  LimitsMonitor limits_;
  QtLiveQuestion live_question_;
  LiveReceiver live_;
};

}  // namespace oribi2::ui
