// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/live_receiver.h"

#include <QApplication>
#include <QDir>
#include <QTime>
#include <algorithm>
#include <climits>
#include <span>

#include "exports/telemetry_table.h"
#include "ui/common/save_dialog.h"
#include "ui/common/qt_paths.h"

namespace oribi2::ui {

namespace {

QString RescueText(const std::filesystem::path& rescue, std::int64_t bytes) {
  return QString::fromStdString(RescueMessage(rescue, bytes));
}

QString Clock() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

// "4 s", "2 min 5 s", "1 h 3 min".
QString Elapsed(qint64 ms) {
  const qint64 s = ms / 1000;
  if (s < 60) return QStringLiteral("%1 s").arg(s);
  if (s < 3600) return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
  return QStringLiteral("%1 h %2 min").arg(s / 3600).arg(s % 3600 / 60);
}

}  // namespace

LiveReceiver::LiveReceiver(BatchModel& model, LogDecoder& decoder, LiveQuestion* question)
    : model_(model), decoder_(decoder), question_(question) {
  tick_.setInterval(kChartIntervalMs);
  connect(&tick_, &QTimer::timeout, this, &LiveReceiver::OnTick);
}

LiveReceiver::~LiveReceiver() = default;

void LiveReceiver::ReceiveLive() {
  if (session_) {
    model_.ShowStatus(QStringLiteral("Receiving live already: Stop Receiving first"));
    return;
  }
  if (question_ == nullptr) return;
  if (const std::optional<LiveChoice> choice = question_->Ask()) Start(*choice);
}

void LiveReceiver::Start(const LiveChoice& choice) {
  if (session_) {
    model_.ShowStatus(QStringLiteral("Receiving live already: Stop Receiving first"));
    return;
  }
  if (model_.Busy() == BatchModel::Activity::kDecoding) {
    model_.ShowStatus(
        QStringLiteral("A batch is being decoded: Receive Live is not available until it ends"));
    return;
  }
  if (Writing()) {
    model_.ShowStatus(QStringLiteral(
        "A table is being written: Receive Live is not available until it is written"));
    return;
  }
  LiveSession::Options options;
  options.source_name = SourceName(choice.source);
  if (IsCaptured(choice.source)) {
    options.capture_folder = ToPath(choice.capture_folder);
  } else {
    options.followed_log = std::get<FollowedPath>(choice.source).log;
  }

  // A new batch, as Open starts one.
  decoder_.StartBatch();
  model_.StartBatch();
  session_ = std::make_unique<LiveSession>(decoder_.LiveDecoder(), decoder_.LiveOrigins(), options);
  const std::filesystem::path file = session_->RecordsFile();
  decoder_.SetBatchLogs({file});
  model_.SetCurrentFile(QDir::toNativeSeparators(ToQString(file)));
  model_.Refresh(0);
  shown_last_ = 0;
  last_beacon_ = 0;
  chart_behind_ = false;
  held_.clear();
  capture_problem_.clear();
  beacon_line_ = -1;

  title_ = SourceTitle(choice.source);
  state_ = std::holds_alternative<TcpAddress>(choice.source)      ? QStringLiteral("connecting")
           : std::holds_alternative<SerialLine>(choice.source) ? QStringLiteral("opening")
                                                               : QStringLiteral("waiting for the log");
  details_.clear();
  details_.append(
      QStringLiteral("%1 receiving from %2").arg(Clock(), title_) +
      (IsCaptured(choice.source) ? QStringLiteral(", capturing to ") : QStringLiteral(", "))
      + ShownName(file));
  link_ = MakeLink(choice.source);
  connect(link_.get(), &LiveLink::BytesArrived, this, &LiveReceiver::OnBytes);
  connect(link_.get(), &LiveLink::StateChanged, this, &LiveReceiver::OnState);
  TakeSessionEvents();
  own_status_.clear();
  since_status_.start();
  tick_.start();
  model_.SetBusy(BatchModel::Activity::kReceiving);
  emit ReceivingChanged(true);
  ShowLiveStatus(true);
  link_->Start();
}

void LiveReceiver::OnBytes(const QByteArray& bytes) {
  if (Writing() || !held_.empty()) {
    held_.emplace_back(bytes);
    return;
  }
  Receive(bytes);
}

void LiveReceiver::OnState(const LinkEvent& event) {
  if (Writing() || !held_.empty()) {
    held_.emplace_back(event);
    return;
  }
  ChangeState(event);
}

void LiveReceiver::Receive(const QByteArray& bytes) {
  if (!session_) return;
  session_->Receive(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size())));
  TakeSessionEvents();
}

void LiveReceiver::ChangeState(const LinkEvent& event) {
  if (!session_) return;
  if (event.EndsStream()) session_->EndStream();
  state_ = event.state;
  Note(DescribeLinkState(event.state, event.retry_in));
  TakeSessionEvents();
  ShowLiveStatus(true);
}

void LiveReceiver::ReleaseHeld() {
  std::vector<Held> held = std::move(held_);
  held_.clear();
  for (const Held& item : held) {
    if (const auto* bytes = std::get_if<QByteArray>(&item)) {
      Receive(*bytes);
    } else {
      ChangeState(std::get<LinkEvent>(item));
    }
  }
}

void LiveReceiver::TakeSessionEvents() {
  const std::int64_t before = last_beacon_;
  for (const LiveEvent& e : session_->TakeEvents()) {
    switch (e.kind) {
      case LiveEvent::Kind::kBeacon:
        if (beacon_line_ < 0 || beacon_line_ != details_.size() - 1) {
          details_.append(QString());
          beacon_line_ = details_.size() - 1;
          first_beacon_in_line_ = e.record;
          first_beacon_time_ = Clock();
        }
        last_beacon_ = e.record;
        details_[beacon_line_] =
            e.record == first_beacon_in_line_
                ? QStringLiteral("%1 record %2").arg(first_beacon_time_).arg(e.record)
                : QStringLiteral("%1 to %2: records %3 to %4")
                      .arg(first_beacon_time_, Clock())
                      .arg(first_beacon_in_line_)
                      .arg(e.record);
        break;
      case LiveEvent::Kind::kFrameCut:
        Note(QStringLiteral("a frame was cut off; it makes no record"));
        break;
      case LiveEvent::Kind::kCaptureFailing:
        capture_problem_ =
            QStringLiteral("capture not written: %1; %2 bytes kept in memory until it can be")
                .arg(ToQString(e.error ? e.error.message() : std::string("cannot write")))
                .arg(e.held_bytes);
        Note(ShownName(e.file) + QStringLiteral(": ") + capture_problem_);
        status_behind_ = true;
        break;
      case LiveEvent::Kind::kCaptureWritten:
        capture_problem_.clear();
        Note(ShownName(e.file) + QStringLiteral(": capture written again"));
        status_behind_ = true;
        break;
      case LiveEvent::Kind::kRescued:
        Note(RescueText(e.file, static_cast<std::int64_t>(e.held_bytes)));
        status_behind_ = true;
        break;
    }
  }
  if (last_beacon_ != before) {
    since_beacon_.start();
    status_behind_ = true;
    ShowNewRecords();
  }
}

void LiveReceiver::ShowNewRecords() {
  const std::int64_t count = decoder_.RecordCount();
  const int last = count > INT_MAX ? INT_MAX : static_cast<int>(count);
  // Following while the scroll bar stands at the last record.
  const bool following = shown_last_ < 1 || model_.Position() >= shown_last_;
  model_.SetRange(1, last);
  const std::int64_t first_new = shown_last_ + 1;
  shown_last_ = last;
  if (following) {
    model_.SetPosition(last);
    emit NewestShown(count);
  }
  chart_behind_ = true;
  if (first_new <= count) model_.RecordsArrive(first_new, count);
}

void LiveReceiver::OnTick() {
  if (!session_) return;
  if (!held_.empty() && !Writing()) ReleaseHeld();
  if (chart_behind_) {
    chart_behind_ = false;
    model_.ChartNewRecords();
  }
  session_->Tick();
  TakeSessionEvents();
  // Once a second at least: the countdown and the time since the last beacon.
  ShowLiveStatus(since_status_.elapsed() >= 1000);
}

QString LiveReceiver::LiveStatusText() const {
  QString text = title_ + QStringLiteral(": ") +
                 DescribeLinkState(state_, link_ ? link_->RetryLeft() : std::chrono::seconds(0));
  text += QStringLiteral("; %1 beacons, %2 frames").arg(session_->Beacons()).arg(session_->Frames());
  text += last_beacon_ > 0
              ? QStringLiteral("; last beacon %1 ago").arg(Elapsed(since_beacon_.elapsed()))
              : QStringLiteral("; no beacon yet");
  if (!capture_problem_.isEmpty()) text += QStringLiteral("; ") + capture_problem_;
  return text;
}

void LiveReceiver::ShowLiveStatus(bool now) {
  if (!now && !status_behind_) return;
  if (!own_status_.isEmpty() && model_.StatusText() != own_status_) {
    // Another command's outcome stays a while.
    if (!since_foreign_.isValid()) since_foreign_.start();
    if (since_foreign_.elapsed() < kForeignStatusMs) return;
  }
  since_foreign_.invalidate();
  status_behind_ = false;
  since_status_.start();
  own_status_ = LiveStatusText();
  model_.ShowStatus(own_status_, Details());
}

void LiveReceiver::Note(const QString& line) {
  details_.append(Clock() + QLatin1Char(' ') + line);
}

bool LiveReceiver::Stop() {
  if (!session_) {
    model_.ShowStatus(QStringLiteral("Not receiving: nothing to stop"));
    return true;
  }
  if (Writing()) {
    model_.ShowStatus(QStringLiteral(
        "A table is being written: Stop Receiving is available once it is written"));
    return false;
  }
  link_.reset();
  ReleaseHeld();
  // A frame in progress makes no record, live or from the capture.
  session_->EndStream();
  session_->Stop();
  TakeSessionEvents();
  tick_.stop();
  model_.ChartNewRecords();
  chart_behind_ = false;
  Note(QStringLiteral("stopped"));

  const std::filesystem::path file = session_->RecordsFile();
  const CaptureLog* capture = session_->Capture();
  std::error_code ec;
  const bool have_file = capture != nullptr ? capture->BytesWritten() > 0 ||
                                                  capture->HeldBytes() > 0 ||
                                                  capture->BytesRescued() > 0
                                            : std::filesystem::is_regular_file(file, ec);
  QString summary = QStringLiteral("%1: %2 records, %3 frames received")
                        .arg(ShownName(file))
                        .arg(session_->Beacons())
                        .arg(session_->Frames());
  QString outcome;
  if (capture != nullptr && !have_file) {
    summary = title_ + QStringLiteral(": nothing received: no capture kept");
  } else if (capture != nullptr && capture->RescuePath() && capture->HeldBytes() == 0) {
    outcome = RescueText(*capture->RescuePath(), capture->BytesRescued());
  } else if (capture != nullptr && capture->HeldBytes() > 0) {
    outcome = ShownName(file) + QStringLiteral(": %1 received bytes could not be captured: %2")
                                    .arg(capture->HeldBytes())
                                    .arg(ToQString(capture->Error().message()));
  } else {
    const WriteResult table =
        WriteTelemetryTable(file, decoder_.Store(), decoder_.RecordCount(),
                            decoder_.DecimalSeparator(), decoder_.Logs());
    outcome = WriteResultText(table);
    if (table.ok()) {
      summary += QStringLiteral("; table written");
      outcome.clear();
    }
  }
  if (have_file) {
    const QString shown = QDir::toNativeSeparators(ToQString(file));
    model_.SetQueue({shown});
    history_.Remember({shown});
  }
  Note(summary);
  if (!outcome.isEmpty()) Note(outcome);
  session_.reset();
  own_status_ = outcome.isEmpty() ? summary : outcome;
  model_.ShowStatus(own_status_, Details());
  model_.SetBusy(BatchModel::Activity::kIdle);
  emit ReceivingChanged(false);
  return true;
}

}  // namespace oribi2::ui
