// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "live/live_session.h"
#include "batch/log_decoder.h"
#include "ui/live/live_dialog.h"
#include "ui/live/live_link.h"
#include "ui/common/batch_model.h"
#include "ui/common/batch_worker.h"
#include "ui/common/open_history.h"

namespace oribi2::ui {

// File > "Receive Live…" and "Stop Receiving": a live session in the window. It starts a new
// batch as Open does; each beacon becomes a record at once and the panel follows the newest
// while the scroll bar stands at the last record (stepping back stops following, the last
// position follows again); the chart takes the new records at most kChartIntervalMs apart; the
// status line shows the source, its state, the beacons and frames so far and the time since
// the last beacon, its tooltip every event of the session. The bytes go to the core's session
// on the worker, in the order they came; the window hears what they made. Stop closes the
// source and has the core end the session: the capture closed and its table written.
class LiveReceiver : public QObject {
  Q_OBJECT

 public:
  static constexpr int kChartIntervalMs = 100;
  // Another command's text stays this long on the status line before the session's returns.
  static constexpr int kForeignStatusMs = 5000;

  // `question` must outlive the receiver, or be replaced before it goes.
  LiveReceiver(BatchModel& model, LogDecoder& decoder, BatchWorker& worker,
               LiveQuestion* question);
  ~LiveReceiver() override;
  void SetQuestion(LiveQuestion* question) { question_ = question; }
  // Told of each beacon of every session from its start to its end, on the worker (the
  // decoding thread); it must outlive the receiver's sessions. Null: no one.
  void SetBeaconListener(BeaconListener* listener) { beacon_listener_ = listener; }

  // File > "Receive Live…": asks for the source, then receives from it.
  void ReceiveLive();
  void Start(const LiveChoice& choice);
  // File > "Stop Receiving": the source is closed at once; the session ends on the worker once
  // the bytes received before are in, and the window shows how it ended. Always true: an
  // output being written only delays the end.
  bool Stop();

  // From Start until Stop.
  bool Receiving() const { return receiving_; }
  // The session's events, one a line: the status line's tooltip.
  QString Details() const { return details_.join(QLatin1Char('\n')); }
  // The capture, or the followed log.
  const std::filesystem::path& RecordsFile() const { return records_file_; }

 signals:
  void ReceivingChanged(bool receiving);
  // The panel shows the newest record, `record`, which has just arrived.
  void NewestShown(std::int64_t record);

 private:
  // What the session did, read on the worker after a job on it.
  struct News {
    std::vector<LiveEvent> events;
    std::int64_t beacons = 0;
    std::int64_t frames = 0;
    std::int64_t record_count = 0;
  };
  struct Ended {
    SessionEnd end;
    bool have_file = false;
    std::int64_t record_count = 0;
    BatchLogs logs;
  };
  static News NewsOf(LogDecoder& decoder);
  // What the worker's jobs on the bytes made since the window last looked: under a burst the
  // window shows many jobs' records at once instead of one job's at a time.
  struct Inbox {
    std::mutex mutex;
    News news;
    bool told = false;  // a look is on its way to the window
    // The worker's side: true when the window must be told to look.
    bool Put(News more);
    News Take();
  };

  void OnBytes(const QByteArray& bytes);
  void OnState(const SourceEvent& event);
  void TakeSessionEvents(const News& news);
  void ShowNewRecords(std::int64_t count);
  void OnTick();
  void OnEnded(const Ended& ended);
  void ShowLiveStatus(bool now);
  QString LiveStatusText() const;
  void Note(const QString& line, MessageKind kind = MessageKind::kNote);

  BatchModel& model_;
  LogDecoder& decoder_;
  BatchWorker& worker_;
  LiveQuestion* question_;
  OpenHistory history_;
  BeaconListener* beacon_listener_ = nullptr;

  bool receiving_ = false;
  std::filesystem::path records_file_;
  std::unique_ptr<LiveLink> link_;
  bool tick_pending_ = false;
  // Shared with the worker's jobs, which may outlive the receiver.
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  std::int64_t beacons_ = 0;
  std::int64_t frames_ = 0;
  QTimer tick_;
  QString title_;
  QString state_;
  QString capture_problem_;
  QStringList details_;
  // The details' line of the latest run of beacons, extended while no other event comes.
  qsizetype beacon_line_ = -1;
  std::int64_t first_beacon_in_line_ = 0;
  QString first_beacon_time_;
  std::int64_t last_beacon_ = 0;
  QElapsedTimer since_beacon_;
  int shown_last_ = 0;
  bool chart_behind_ = false;
  bool status_behind_ = false;
  QString own_status_;
  QElapsedTimer since_status_;
  QElapsedTimer since_foreign_;
};

}  // namespace oribi2::ui
