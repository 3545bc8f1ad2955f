// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panel/record_view.h"

#include <array>

#include "decoding/channel_values.h"
#include "exports/display_text.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

// Redraws the current record when the limits change, because its value marks depend on the active
// limits.
RecordView::RecordView(BatchModel& model, WindowView& window) : model_(model), window_(window) {
  connect(&model_, &BatchModel::PositionChanged, this, &RecordView::OnPositionChanged);
  connect(&model_, &BatchModel::LimitsChanged, this, [this] { ShowRecord(model_.Position()); });
  // A record that arrived while another is on show changes only the count beside it.
  connect(&model_, &BatchModel::RecordsArrived, this, [this] {
    window_.ShowRecordPosition(model_.Position(), model_.RecordCount());
  });
  // A new batch rewrites the channel names and empties the value boxes before any record arrives.
  connect(&model_, &BatchModel::BatchStarted, this, [this] {
    window_.ShowChannelNames();
    window_.ClearValues();
  });
}

void RecordView::ShowRecord(std::int64_t n) {
  // Position 0, which comes before any record is decoded, takes this branch, and so does a
  // position past the records decoded so far.
  if (n < 1 || n > model_.RecordCount()) {
    window_.ClearValues();
    window_.ShowUptime(QString());
    window_.ShowRecordTime(std::nullopt);
    return;
  }
  const TelemetryRecord& record = model_.Record(n);
  const auto values = ChannelValues(record);
  // The same separator goes to the value texts and to the marks, so numbers in the tooltips read
  // like those in the boxes.
  const char separator = model_.DecimalSeparator();
  std::array<QString, kChannelCount> texts;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const auto i = static_cast<std::size_t>(ch);
    texts[i] = ToQString(DisplayText(ch, values[i], separator));
  }
  window_.ShowValues(texts);
  window_.ShowValueMarks(ValueMarks(model_.ActiveLimits(), record, separator));
  window_.ShowUptime(ToQString(UptimeText(values[channel::kTickCountLow])));
  window_.ShowRecordTime(record.time);
}

// The signal's int position is widened to the 64-bit record number that ShowRecord takes.
void RecordView::OnPositionChanged(int position) {
  window_.ShowRecordPosition(position, model_.RecordCount());
  ShowRecord(position);
}

}  // namespace oribi2::ui
