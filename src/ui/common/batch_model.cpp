// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/batch_model.h"

#include <algorithm>
#include <climits>

namespace oribi2::ui {

BatchModel::BatchModel(const LogDecoder& decoder, QObject* parent)
    : QObject(parent),
      store_(decoder.SharedStore()),
      logs_(decoder.Logs()),
      separator_(decoder.DecimalSeparator()) {}

// A fresh empty store replaces the shared one, so this model no longer holds on to the previous
// batch's records.
void BatchModel::StartBatch() {
  store_ = std::make_shared<const RecordStore>();
  emit BatchStarted();
}

void BatchModel::SetPosition(int position) {
  // Clamping to max(first_, last_) keeps the bounds ordered, so a range with last below first pins
  // the position to first; the signal is sent even when the position stays.
  position_ = std::clamp(position, first_, std::max(first_, last_));
  emit PositionChanged(position_);
}

void BatchModel::SetRange(int first, int last) {
  first_ = first;
  last_ = last;
  has_range_ = true;
  // The position is re-clamped without PositionChanged; Refresh sends it afterwards.
  position_ = std::clamp(position_, first_, std::max(first_, last_));
  emit RangeChanged(first_, last_);
}

void BatchModel::SetChartChannel(int ch) {
  chart_channel_ = ch;
  emit ChartChannelChanged(ch);
}

void BatchModel::SetLimits(std::optional<Limits> limits) {
  limits_ = std::move(limits);
  emit LimitsChanged();
}

void BatchModel::ShowStatus(const StatusMessage& text, const QString& details) {
  // A status goes both to the status line and to the message list.
  ShowProgress(text.text, details);
  AddMessage(text);
}

void BatchModel::ShowProgress(const QString& text, const QString& details) {
  status_ = text;
  emit StatusChanged(text, details);
}

void BatchModel::AddMessage(const StatusMessage& text) {
  messages_.push_back({QDateTime::currentDateTime(), text.text, text.kind});
  emit MessageAdded(messages_.back());
}

void BatchModel::ShowLimitsSummary(const QString& summary) { emit LimitsSummaryChanged(summary); }

void BatchModel::ShowSharing(const QString& text) {
  // Unchanged text sends no signal; SetBusy does the same for an unchanged activity.
  if (text == sharing_) return;
  sharing_ = text;
  emit SharingChanged(text);
}

void BatchModel::SetBusy(Activity activity) {
  if (activity == activity_) return;
  activity_ = activity;
  emit BusyChanged(activity);
}

void BatchModel::FinishRun(std::int64_t record_count) {
  // Listeners hear RunFinished before the range and chart channel are reset.
  emit RunFinished(record_count);
  Refresh(record_count);
}

void BatchModel::Refresh(std::int64_t record_count) {
  // Without records the range holds only 0: nothing outside the batch can be chosen.
  const int last = record_count > INT32_MAX ? INT32_MAX : static_cast<int>(record_count);
  SetRange(last >= 1 ? 1 : 0, last);
  SetChartChannel(kRunEndChartChannel);
  // SetRange clamps the position silently, so the new position is announced here.
  emit PositionChanged(position_);
}

}  // namespace oribi2::ui
