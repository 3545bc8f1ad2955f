// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "decoding/telemetry_record.h"
#include "exports/tlm_report.h"
#include "ui/common/limit_texts.h"

class QWidget;

namespace oribi2::ui {

// What the window's features do to its widgets, and the little they read back from them. The
// window implements it; tests put a small view of their own in its place. What the window shows
// of the batch (record on show, range, charted channel, status) lives in the BatchModel.
class WindowView {
 public:
  virtual ~WindowView() = default;

  // Every channel's name and unit, from the channel table.
  virtual void ShowChannelNames() = 0;
  // Every channel's value text, indexed by channel number.
  virtual void ShowValues(const std::array<QString, kChannelCount>& texts) = 0;
  virtual void ClearValues() = 0;
  // The values on show against their limits, indexed by channel: marks and their tooltips.
  virtual void ShowValueMarks(const std::array<ValueMark, kChannelCount>& marks) = 0;
  // Channel `ch`'s row as the panel shows it, as the report writes it.
  virtual PanelRow RowText(int ch) const = 0;
  // The uptime of the record on show, in the line below the counters.
  virtual void ShowUptime(const QString& text) = 0;
  // The same line, while the log at `path` is being decoded.
  virtual void ShowFileBeingDecoded(const QString& path) = 0;
  // The time of the record on show (none: no record shown), in the zone the window shows.
  virtual void ShowRecordTime(std::optional<RecordTime> time) = 0;
  // "#7 / 120" beside the scroll bar, and the chart's mark at the record.
  virtual void ShowRecordPosition(std::int64_t position, std::int64_t record_count) = 0;

  // Asks for the user's attention without taking the focus from another program.
  virtual void AskForAttention() = 0;
  // The parent of dialogs and message boxes.
  virtual QWidget* DialogParent() = 0;
};

}  // namespace oribi2::ui
