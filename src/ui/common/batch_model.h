// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "batch/log_decoder.h"
#include "decoding/channel_table.h"
#include "limits/limits.h"
#include "ui/common/messages.h"

namespace oribi2::ui {

// The channel charted at the end of every run: the battery voltage.
inline constexpr int kRunEndChartChannel = channel::kBatteryVoltage;

// The batch as the window shows it: the record on show and the range the scroll bar offers, the
// charted channel, the limits in use, the status line and every message of the session, the logs
// the outputs are named after and what the program is busy with. The window's features (panel,
// chart, open, live, limits, share) edit it and follow its signals; they never hold each other.
class BatchModel : public QObject {
  Q_OBJECT

 public:
  // `decoder` must outlive the model; the model reads its records from the store the decoder
  // last handed over (SetStore), never from the decoder while a worker may change it.
  explicit BatchModel(const LogDecoder& decoder, QObject* parent = nullptr);

  // The records published so far: safe to read while a worker appends.
  const RecordStore& Store() const { return *store_; }
  std::int64_t RecordCount() const { return store_->RecordCount(); }
  const TelemetryRecord& Record(std::int64_t n) const { return store_->Records(n); }
  // The batch's store, as the thread that started the batch handed it over.
  void SetStore(std::shared_ptr<const RecordStore> store) { store_ = std::move(store); }
  char DecimalSeparator() const { return separator_; }
  // The batch's logs as they were when the batch's last job ended: no output replaces them.
  const BatchLogs& Logs() const { return logs_; }
  void SetLogs(BatchLogs logs) { logs_ = std::move(logs); }

  // The record on show, within the range once one is set.
  int Position() const { return position_; }
  // Shows record `position` (brought into the range), even when it is on show already.
  void SetPosition(int position);
  int First() const { return first_; }
  int Last() const { return last_; }
  // Whether a range was set: the scroll bar is enabled from the first run on.
  bool HasRange() const { return has_range_; }
  // Records `first` to `last` can be chosen; a position outside moves to the nearest end
  // without being shown again.
  void SetRange(int first, int last);

  // The channel charted, named and highlighted; charted again even when it is already.
  int ChartChannel() const { return chart_channel_; }
  void SetChartChannel(int ch);
  // Records were added to those charted: the chart takes them when it next can.
  void ChartNewRecords() { emit ChartBehind(); }

  // Null while no limits are in use.
  const Limits* ActiveLimits() const { return limits_ ? &*limits_ : nullptr; }
  void SetLimits(std::optional<Limits> limits);

  // The status line; `details` is its tooltip until its text changes. The text is kept whole in
  // the messages, with its time.
  void ShowStatus(const StatusMessage& text, const QString& details = {});
  // A status that stands for a state and changes often (a live session's countdown): shown, not
  // kept in the messages.
  void ShowProgress(const QString& text, const QString& details = {});
  const QString& StatusText() const { return status_; }
  // An event kept in the messages without taking the status line (a live session's events).
  void AddMessage(const StatusMessage& text);
  // Every message of the session, oldest first.
  const std::vector<Message>& Messages() const { return messages_; }
  // The status line's standing tooltip: the batch against its limits. Empty: none.
  void ShowLimitsSummary(const QString& summary);
  // How sharing stands with each server, shown on the status line after the status while
  // frames are shared. Empty: nothing is.
  void ShowSharing(const QString& text);
  const QString& SharingText() const { return sharing_; }

  // The log the outputs are named after (the one decoded last, or the live session's file),
  // and the logs of the batch, which a cancelled Open decodes again.
  const QString& CurrentFile() const { return current_file_; }
  void SetCurrentFile(const QString& file) { current_file_ = file; }
  const QStringList& Queue() const { return queue_; }
  void SetQueue(const QStringList& queue) { queue_ = queue; }

  // What the program is busy with: a batch being decoded, a table being written, a live session.
  enum class Activity { kIdle, kDecoding, kWriting, kReceiving };
  Activity Busy() const { return activity_; }
  void SetBusy(Activity activity);

  // A new batch has started (its records counted from 0, its store to come): views empty
  // themselves.
  void StartBatch();
  // Records `first` to `last` arrived live, each told once.
  void RecordsArrive(std::int64_t first, std::int64_t last) { emit RecordsArrived(first, last); }
  // A run ended normally with `record_count` records in the batch: the batch is judged, then the
  // view refreshed.
  void FinishRun(std::int64_t record_count);
  // The refresh at the end of a run: the range over the batch, channel 5 charted as by a click,
  // the record at the position shown.
  void Refresh(std::int64_t record_count);

 signals:
  void PositionChanged(int position);
  void RangeChanged(int first, int last);
  void ChartChannelChanged(int ch);
  void ChartBehind();
  void LimitsChanged();
  void StatusChanged(const QString& text, const QString& details);
  void MessageAdded(const oribi2::ui::Message& message);
  void LimitsSummaryChanged(const QString& summary);
  void SharingChanged(const QString& text);
  void BusyChanged(BatchModel::Activity activity);
  void BatchStarted();
  void RecordsArrived(std::int64_t first, std::int64_t last);
  void RunFinished(std::int64_t record_count);

 private:
  std::shared_ptr<const RecordStore> store_;
  BatchLogs logs_;
  char separator_;
  int position_ = 1;
  int first_ = 1;
  int last_ = 1;
  bool has_range_ = false;
  int chart_channel_ = kRunEndChartChannel;
  std::optional<Limits> limits_;
  QString status_;
  QString sharing_;
  std::vector<Message> messages_;
  QString current_file_;
  QStringList queue_;
  Activity activity_ = Activity::kIdle;
};

}  // namespace oribi2::ui
