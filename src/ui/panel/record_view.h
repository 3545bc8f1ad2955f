// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "decoding/channel_table.h"
#include "batch/log_decoder.h"
#include "ui/limits/limits_monitor.h"
#include "ui/common/window_view.h"

namespace oribi2::ui {

// The channel charted at the end of every run: the battery voltage.
inline constexpr int kRunEndChartChannel = channel::kBatteryVoltage;

// Shows one record of the batch in the panel, chosen with the scroll bar, and refreshes
// navigation, chart and view at the end of every run.
class RecordView : public DecodeRunListener {
 public:
  RecordView(WindowView& window, const LogDecoder& decoder) : window_(window), decoder_(decoder) {}
  // The limits that mark the values shown; null: none.
  void SetLimits(const LimitsMonitor* limits) { limits_ = limits; }

  // Writes the 31 value boxes and the uptime line for record n; a position outside the batch
  // (none decoded yet, or beyond the records decoded so far) shows empty boxes.
  void ShowRecord(std::int64_t n);
  // The scroll bar has come to rest on another record: the position text, then the record.
  void OnRecordPositionChanged();

  void RunStarted() override {}
  void FrameDone() override {}
  // The run-end refresh.
  void RunFinished(std::int64_t record_count) override;

 private:
  WindowView& window_;
  const LogDecoder& decoder_;
  const LimitsMonitor* limits_ = nullptr;
};

}  // namespace oribi2::ui
