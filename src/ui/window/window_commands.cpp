// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/window_commands.h"

namespace oribi2::ui {

WindowCommands::WindowCommands(BatchModel& model, WindowView& window, LogDecoder& decoder,
                               ChannelChart& chart)
    : dialog_(window.DialogParent()),
      save_dialog_(window.DialogParent()),
      limits_dialog_(window.DialogParent()),
      live_question_(window.DialogParent()),
      share_question_(window.DialogParent()),
      limits_(model, window, &limits_dialog_),
      view_(model, window),
      open_(model, window, decoder, worker_, &dialog_),
      files_(model, decoder, worker_, &save_dialog_),
      chart_(model, chart, &save_dialog_),
      sharing_(model, &share_question_),
      live_(model, decoder, worker_, &live_question_),
      frames_(model, decoder, worker_, window.DialogParent()) {
  // The analysis table says where each record came from.
  decoder.KeepRecordOrigins(true);
  // The busy pointer, then the run-end refresh through the model.
  decoder.AddRunListener(&open_);
  // A live session's beacons are shared as they arrive, from its start to its end.
  live_.SetBeaconListener(sharing_.Listener());
  QObject::connect(&live_, &LiveReceiver::ReceivingChanged, &sharing_, [this](bool receiving) {
    if (receiving) {
      sharing_.SessionStarted();
    } else {
      sharing_.SessionEnded();
    }
  });
}

WindowCommands::~WindowCommands() {
  open_.EndBatch();
  worker_.Finish();
}

bool WindowCommands::EndAll() {
  if (live_.Receiving()) live_.Stop();
  open_.EndBatch();
  return worker_.Idle();
}

}  // namespace oribi2::ui
