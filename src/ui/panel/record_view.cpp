// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panel/record_view.h"

#include <array>
#include <climits>

#include "decoding/channel_values.h"
#include "exports/display_text.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

void RecordView::ShowRecord(std::int64_t n) {
  if (n < 1 || n > decoder_.RecordCount()) {
    window_.ClearValues();
    window_.ShowUptime(QString());
    window_.ShowRecordTime(std::nullopt);
    return;
  }
  const auto values = ChannelValues(decoder_.Records(n));
  const char separator = decoder_.DecimalSeparator();
  std::array<QString, kChannelCount> texts;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const auto i = static_cast<std::size_t>(ch);
    texts[i] = ToQString(DisplayText(ch, values[i], separator));
  }
  window_.ShowValues(texts);
  window_.ShowValueMarks(limits_ != nullptr ? limits_->MarksFor(decoder_.Records(n))
                                            : std::array<ValueMark, kChannelCount>{});
  window_.ShowUptime(ToQString(UptimeText(values[channel::kTickCountLow])));
  window_.ShowRecordTime(decoder_.Records(n).time);
}

void RecordView::OnRecordPositionChanged() {
  const int position = window_.RecordPosition();
  window_.ShowRecordPosition(position, decoder_.RecordCount());
  ShowRecord(position);
}

void RecordView::RunFinished(std::int64_t record_count) {
  // Without records the range holds only 0: nothing outside the batch can be chosen.
  const int last = record_count > INT32_MAX ? INT32_MAX : static_cast<int>(record_count);
  window_.SetRecordRange(last >= 1 ? 1 : 0, last);
  // As a click on the channel's button: caption, highlight and chart name the same channel.
  window_.SelectChartChannel(kRunEndChartChannel);
  OnRecordPositionChanged();
}

}  // namespace oribi2::ui
