// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/log_decoder.h"
#include "ui/chart/chart_commands.h"
#include "ui/common/batch_model.h"
#include "ui/common/batch_worker.h"
#include "ui/common/save_dialog.h"
#include "ui/common/window_view.h"
#include "ui/frames/frames_view.h"
#include "ui/limits/limits_monitor.h"
#include "ui/live/live_dialog.h"
#include "ui/live/live_receiver.h"
#include "ui/open/file_commands.h"
#include "ui/open/open_command.h"
#include "ui/panel/record_view.h"
#include "ui/share/share_dialog.h"
#include "ui/share/window_sharing.h"

namespace oribi2::ui {

class ChannelChart;

// The window's features beyond its own widgets, with the real dialogs: Open with the busy
// pointer, the panel's record view, the "TLM File" menu, the chart's context menu, the limits,
// live reception and the sharing of what it receives. Created once by the window, whose menu actions call them; they meet only
// in the model.
class WindowCommands {
 public:
  WindowCommands(BatchModel& model, WindowView& window, LogDecoder& decoder, ChannelChart& chart);
  // A run in progress stops after its frame; outputs asked for are written whole first.
  ~WindowCommands();

  OpenCommand& Open() { return open_; }
  RecordView& View() { return view_; }
  FileCommands& Files() { return files_; }
  ChartCommands& Chart() { return chart_; }
  LiveReceiver& Live() { return live_; }
  LimitsMonitor& Limits() { return limits_; }
  WindowSharing& Sharing() { return sharing_; }
  BatchWorker& Worker() { return worker_; }
  FramesFeature& Frames() { return frames_; }

  // The program is ending: the live session ends and a run stops after its frame. True when
  // nothing is left to do; else the worker's Idled() tells when it is.
  bool EndAll();

 private:
  // First: it outlives every command whose jobs it runs.
  BatchWorker worker_;
  QtFileDialog dialog_;
  QtSaveDialog save_dialog_;
  QtLimitsDialog limits_dialog_;
  QtLiveQuestion live_question_;
  QtShareQuestion share_question_;
  // The monitor first: a run's records are judged before the panel shows one of them.
  LimitsMonitor limits_;
  RecordView view_;
  OpenCommand open_;
  FileCommands files_;
  ChartCommands chart_;
  // Before the receiver, which tells it its sessions' beacons.
  WindowSharing sharing_;
  LiveReceiver live_;
  FramesFeature frames_;
};

}  // namespace oribi2::ui
