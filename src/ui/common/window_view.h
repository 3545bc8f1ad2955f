// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "decoding/telemetry_record.h"
#include "exports/tlm_report.h"
#include "ui/panel/value_mark.h"

class QWidget;

namespace oribi2::ui {

class ChannelChart;

// What the window's commands and views see of it: what they show there and the little they
// read back. The window implements it; tests put a small view of their own in its place.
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

  // The status line; `details` is its tooltip until its text changes.
  virtual void ShowStatus(const QString& text, const QString& details) = 0;
  void ShowStatus(const QString& text) { ShowStatus(text, QString()); }
  virtual QString StatusText() const = 0;
  // A part of the status line's tooltip that stays whatever the status: the batch against its
  // limits. Empty: none.
  virtual void ShowLimitsSummary(const QString& summary) = 0;
  // Asks for the user's attention without taking the focus from another program.
  virtual void AskForAttention() = 0;

  // "#7 / 120" beside the scroll bar, and the chart's mark at the record.
  virtual void ShowRecordPosition(std::int64_t position, std::int64_t record_count) = 0;
  // The record the scroll bar stands at.
  virtual int RecordPosition() const = 0;
  // Enables the scroll bar over records `first` to `last`. A position outside them moves to
  // the nearest end without a change of record being reported.
  virtual void SetRecordRange(int first, int last) = 0;
  // Moves the scroll bar as the user would: the record there is shown.
  virtual void SetRecordPosition(int position) = 0;

  // As a click on channel `ch`'s chart button: the button chosen, the chart's group box named
  // after the channel, its value box highlighted and the channel charted.
  virtual void SelectChartChannel(int ch) = 0;
  virtual ChannelChart& Chart() const = 0;
  // The chart takes the records added since it was filled, keeping the range in view unless
  // that ended at the last record.
  virtual void ExtendChart() = 0;

  // The parent of dialogs and message boxes.
  virtual QWidget* DialogParent() = 0;
};

}  // namespace oribi2::ui
