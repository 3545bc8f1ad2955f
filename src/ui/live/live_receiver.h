// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "live/live_session.h"
#include "batch/log_decoder.h"
#include "ui/live/live_dialog.h"
#include "ui/live/live_link.h"
#include "ui/common/batch_model.h"
#include "ui/common/open_history.h"

namespace oribi2::ui {

// File > "Receive Live…" and "Stop Receiving": a live session in the window. It starts a new
// batch as Open does; each beacon becomes a record at once and the panel follows the newest
// while the scroll bar stands at the last record (stepping back stops following, the last
// position follows again); the chart takes the new records at most kChartIntervalMs apart; the
// status line shows the source, its state, the beacons and frames so far and the time since
// the last beacon, its tooltip every event of the session. Stop closes the source, closes the
// capture and writes its table as a run would.
class LiveReceiver : public QObject {
  Q_OBJECT

 public:
  static constexpr int kChartIntervalMs = 100;
  // Another command's text stays this long on the status line before the session's returns.
  static constexpr int kForeignStatusMs = 5000;

  // `question` must outlive the receiver, or be replaced before it goes.
  LiveReceiver(BatchModel& model, LogDecoder& decoder, LiveQuestion* question);
  ~LiveReceiver() override;
  void SetQuestion(LiveQuestion* question) { question_ = question; }

  // File > "Receive Live…": asks for the source, then receives from it.
  void ReceiveLive();
  void Start(const LiveChoice& choice);
  // File > "Stop Receiving". False when it cannot stop now (a table is being written from the
  // records): it says so.
  bool Stop();

  bool Receiving() const { return session_ != nullptr; }
  // The session's events, one a line: the status line's tooltip.
  QString Details() const { return details_.join(QLatin1Char('\n')); }
  const LiveSession* Session() const { return session_.get(); }

 signals:
  void ReceivingChanged(bool receiving);
  // The panel shows the newest record, `record`, which has just arrived.
  void NewestShown(std::int64_t record);

 private:
  using Held = std::variant<QByteArray, SourceEvent>;

  void OnBytes(const QByteArray& bytes);
  void OnState(const SourceEvent& event);
  void Receive(const QByteArray& bytes);
  void ChangeState(const SourceEvent& event);
  // Bytes and states held while a table was written from the records.
  void ReleaseHeld();
  void TakeSessionEvents();
  void ShowNewRecords();
  void OnTick();
  void ShowLiveStatus(bool now);
  QString LiveStatusText() const;
  void Note(const QString& line);

  // A table is being written from the records on another thread: they must not grow meanwhile.
  bool Writing() const { return model_.Busy() == BatchModel::Activity::kWriting; }

  BatchModel& model_;
  LogDecoder& decoder_;
  LiveQuestion* question_;
  OpenHistory history_;

  std::unique_ptr<LiveSession> session_;
  std::unique_ptr<LiveLink> link_;
  std::vector<Held> held_;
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
