// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_feed.h"

#include <string_view>
#include <vector>

#include "decoding/channel_values.h"
#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_view_menu.h"

namespace oribi2::ui {

namespace {

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The feed is a child of the chart, so it is deleted with it. Choosing a channel refills the
// chart, ChartBehind appends the new records, and a change of limits redraws them for the channel
// charted now.
ChartFeed::ChartFeed(BatchModel& model, ChannelChart& chart, ChartViewMenu& view_menu)
    : QObject(&chart), model_(model), chart_(chart), view_menu_(view_menu) {
  connect(&model_, &BatchModel::ChartChannelChanged, this, &ChartFeed::ChartChannel);
  connect(&model_, &BatchModel::ChartBehind, this, &ChartFeed::Extend);
  connect(&model_, &BatchModel::LimitsChanged, this,
          [this] { chart_.ShowLimits(model_.ActiveLimits(), charted_); });
}

void ChartFeed::ChartChannel(int ch) {
  // `charted_` is kept so that Extend and the limits connection work on the channel last charted.
  charted_ = ch;
  // The caption and unit go with the values: pictures and the hover name what is charted.
  chart_.SetCaption(Latin1(Channel(ch).label), Latin1(Channel(ch).unit));
  chart_.SetTimes(RecordTimes(model_.Store()));
  chart_.SetRows(ChannelHistory(model_.Store(), ch));
  // The second channel is read again only after the first channel's rows are set, so both cover
  // the same records; the limits come last, over the new rows.
  view_menu_.Refill();
  chart_.ShowLimits(model_.ActiveLimits(), ch);
}

void ChartFeed::Extend() {
  const std::int64_t count = model_.RecordCount();
  const std::int64_t charted = chart_.RowCount();
  // Fewer records in the batch than rows in the chart means the records were replaced, not
  // extended, so the chart is filled again from record 1.
  if (count < charted) {
    ChartChannel(charted_);
    return;
  }
  const int second = view_menu_.SecondChannel();
  std::vector<double> added;
  std::vector<double> second_added;
  std::vector<RecordTime> times;
  // Records are numbered from 1 and the chart holds records 1 to `charted`. For example, with 100
  // charted and a count of 103, records 101, 102 and 103 are appended.
  for (std::int64_t i = charted + 1; i <= count; ++i) {
    const TelemetryRecord& record = model_.Record(i);
    added.push_back(ChannelValue(record, charted_));
    // `second_added` stays empty when no second channel is shown.
    if (second >= 0) second_added.push_back(ChannelValue(record, second));
    times.push_back(record.time);
  }
  chart_.AppendRows(added, times, second_added);
}

}  // namespace oribi2::ui
