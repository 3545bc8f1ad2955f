// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/live_receiver.h"

#include <QApplication>
#include <QDir>
#include <QTime>
#include <algorithm>
#include <climits>
#include <span>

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
  // Whole seconds, truncated: 125400 ms is 125 s, "2 min 5 s"; 3790000 ms is 3790 s, "1 h 3 min",
  // with the 10 s dropped.
  const qint64 s = ms / 1000;
  if (s < 60) return QStringLiteral("%1 s").arg(s);
  if (s < 3600) return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
  return QStringLiteral("%1 h %2 min").arg(s / 3600).arg(s % 3600 / 60);
}

}  // namespace

// The timer runs only from Start to Stop; each timeout charts pending records, queues a session
// Tick on the worker and refreshes the status line.
LiveReceiver::LiveReceiver(BatchModel& model, LogDecoder& decoder, BatchWorker& worker,
                           LiveQuestion* question)
    : model_(model), decoder_(decoder), worker_(worker), question_(question) {
  tick_.setInterval(kChartIntervalMs);
  connect(&tick_, &QTimer::timeout, this, &LiveReceiver::OnTick);
}

LiveReceiver::~LiveReceiver() = default;

// Runs on the worker after a job; with no session it returns no events and zero counts.
LiveReceiver::News LiveReceiver::NewsOf(LogDecoder& decoder) {
  LiveSession* session = decoder.Session();
  if (session == nullptr) return {};
  return {session->TakeEvents(), session->Beacons(), session->Frames(), decoder.RecordCount()};
}

// A second session is refused before the dialog opens; a null question or a cancelled dialog
// changes nothing.
void LiveReceiver::ReceiveLive() {
  if (receiving_) {
    model_.ShowStatus(QStringLiteral("Receiving live already: Stop Receiving first"));
    return;
  }
  if (question_ == nullptr) return;
  if (const std::optional<LiveChoice> choice = question_->Ask()) Start(*choice);
}

// Each refusal shows on the status line and returns before any state of the receiver changes.
void LiveReceiver::Start(const LiveChoice& choice) {
  if (receiving_) {
    model_.ShowStatus(QStringLiteral("Receiving live already: Stop Receiving first"));
    return;
  }
  if (model_.Busy() == BatchModel::Activity::kDecoding) {
    model_.ShowStatus(
        QStringLiteral("A batch is being decoded: Receive Live is not available until it ends"));
    return;
  }
  // The session starts here, on the window's thread: only while the worker has nothing to do
  // (an output asked for during a run may still be waiting).
  if (model_.Busy() == BatchModel::Activity::kWriting || !worker_.Idle()) {
    model_.ShowStatus(QStringLiteral(
        "A table is being written: Receive Live is not available until it is written"));
    return;
  }
  // A line or a file that can never serve is refused before anything changes.
  if (const std::string problem = LiveSourceProblem(choice.source); !problem.empty()) {
    model_.ShowStatus(ToQString(problem));
    return;
  }
  LiveSession::Options options;
  options.source_name = SourceName(choice.source);
  // A source that IsCaptured writes its bytes to the chosen folder; any other must be a
  // FollowedPath, whose log is read instead.
  if (IsCaptured(choice.source)) {
    options.capture_folder = ToPath(choice.capture_folder);
  } else {
    options.followed_log = std::get<FollowedPath>(choice.source).log;
  }

  // A new batch, as Open starts one.
  LiveSession& session = decoder_.StartSession(options);
  // The worker is idle: the session's first bytes reach it after this.
  decoder_.SetBeaconListener(beacon_listener_);
  records_file_ = session.RecordsFile();
  // The opening's news is read now but taken only after the "receiving from" line and the link's
  // connections, so its events follow that line in the details.
  const News opened = NewsOf(decoder_);
  // A fresh inbox for each session: jobs of an earlier session still queued on the worker keep the
  // old inbox, so their news cannot reach this one.
  inbox_ = std::make_shared<Inbox>();
  model_.StartBatch();
  model_.SetStore(decoder_.SharedStore());
  model_.SetLogs(decoder_.Logs());
  model_.SetCurrentFile(QDir::toNativeSeparators(ToQString(records_file_)));
  model_.Refresh(0);
  receiving_ = true;
  shown_last_ = 0;
  last_beacon_ = 0;
  beacons_ = 0;
  frames_ = 0;
  chart_behind_ = false;
  tick_pending_ = false;
  capture_problem_.clear();
  // -1: no beacon line yet, so the first beacon opens a new one.
  beacon_line_ = -1;

  title_ = SourceTitle(choice.source);
  state_ = ToQString(StartingState(choice.source));
  details_.clear();
  const QString receiving =
      QStringLiteral("receiving from %1").arg(title_) +
      (IsCaptured(choice.source) ? QStringLiteral(", capturing to ") : QStringLiteral(", ")) +
      ShownName(records_file_);
  details_.append(Clock() + QLatin1Char(' ') + receiving);
  model_.AddMessage(receiving);
  link_ = MakeLink(choice.source);
  // Connected before the link starts, so no signal is lost.
  connect(link_.get(), &LiveLink::BytesArrived, this, &LiveReceiver::OnBytes);
  connect(link_.get(), &LiveLink::StateChanged, this, &LiveReceiver::OnState);
  TakeSessionEvents(opened);
  own_status_.clear();
  since_status_.start();
  tick_.start();
  model_.SetBusy(BatchModel::Activity::kReceiving);
  emit ReceivingChanged(true);
  ShowLiveStatus(true);
  // The poller starts last, once receiving_ is true, so its first bytes are not dropped by
  // OnBytes.
  link_->Start();
}

// Events pile up across jobs, while counts are replaced by the latest because they are totals. The
// result is true only for the first Put after a Take: three byte jobs before the window looks
// return true, false, false, and the single look takes all three jobs' events.
bool LiveReceiver::Inbox::Put(News more) {
  const std::lock_guard lock(mutex);
  news.events.insert(news.events.end(), std::make_move_iterator(more.events.begin()),
                     std::make_move_iterator(more.events.end()));
  news.beacons = more.beacons;
  news.frames = more.frames;
  news.record_count = more.record_count;
  return !std::exchange(told, true);
}

// Clearing told makes the next Put ask for a new look.
LiveReceiver::News LiveReceiver::Inbox::Take() {
  const std::lock_guard lock(mutex);
  told = false;
  News taken = std::move(news);
  news = {};
  // The counts stay: the next job's news replaces them.
  news.beacons = taken.beacons;
  news.frames = taken.frames;
  news.record_count = taken.record_count;
  return taken;
}

// Bytes that arrive after Stop are dropped. The bytes are captured by value and the inbox by
// shared pointer, so the job keeps both even if the receiver goes; the worker runs the jobs one
// after another, in the order they were queued.
void LiveReceiver::OnBytes(const QByteArray& bytes) {
  if (!receiving_) return;
  LogDecoder& decoder = decoder_;
  worker_.Run(
      [&decoder, bytes, inbox = inbox_] {
        if (LiveSession* session = decoder.Session()) {
          session->Receive(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())));
        }
        return inbox->Put(NewsOf(decoder));
      },
      [this](bool tell) {
        // Only the job whose Put returned true takes the news, once for all jobs since the last
        // look.
        if (tell) TakeSessionEvents(inbox_->Take());
      });
}

void LiveReceiver::OnState(const SourceEvent& event) {
  if (!receiving_) return;
  LogDecoder& decoder = decoder_;
  // Decided on the window's thread; the session's EndStream then runs on the worker after the byte
  // jobs queued before it.
  const bool ends_stream = event.EndsStream();
  // After the bytes that came before it, whose news the window has taken by then.
  worker_.Run(
      [&decoder, ends_stream] {
        LiveSession* session = decoder.Session();
        if (session != nullptr && ends_stream) session->EndStream();
        return NewsOf(decoder);
      },
      [this, event](const News& news) {
        state_ = ToQString(event.state);
        Note(ToQString(DescribeSourceEvent(event)));
        TakeSessionEvents(news);
        ShowLiveStatus(true);
      });
}

// Counts are replaced, not added. A beacon line grows only while it is the last line of details_;
// any note in between makes the next beacon open a new line. Example: beacons for records 5, 6 and
// 7 with nothing between give one line, "10:00:01 to 10:00:03: records 5 to 7".
void LiveReceiver::TakeSessionEvents(const News& news) {
  const std::int64_t before = last_beacon_;
  beacons_ = news.beacons;
  frames_ = news.frames;
  for (const LiveEvent& e : news.events) {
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
        // With no error code the reason reads "cannot write".
        capture_problem_ =
            QStringLiteral("capture not written: %1; %2 bytes kept in memory until it can be")
                .arg(ToQString(e.error ? e.error.message() : std::string("cannot write")))
                .arg(e.held_bytes);
        Note(ShownName(e.file) + QStringLiteral(": ") + capture_problem_, MessageKind::kFailure);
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
  // Records are shown only when a beacon came, since each beacon makes one record; other events
  // leave the range alone.
  if (last_beacon_ != before) {
    since_beacon_.start();
    status_behind_ = true;
    ShowNewRecords(news.record_count);
  }
}

void LiveReceiver::ShowNewRecords(std::int64_t count) {
  // The count is clamped to INT_MAX for the scroll bar's int range; RecordsArrive still gets the
  // full count.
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
  // Skipped when the count did not grow past what was shown.
  if (first_new <= count) model_.RecordsArrive(first_new, count);
}

void LiveReceiver::OnTick() {
  if (!receiving_) return;
  // New records are charted at most once per tick, however many arrived since the last one.
  if (chart_behind_) {
    chart_behind_ = false;
    model_.ChartNewRecords();
  }
  // One tick at a time: while an output is written the session's ticks do not pile up.
  if (!tick_pending_) {
    tick_pending_ = true;
    LogDecoder& decoder = decoder_;
    worker_.Run(
        [&decoder, inbox = inbox_] {
          if (LiveSession* session = decoder.Session()) session->Tick();
          return inbox->Put(NewsOf(decoder));
        },
        [this](bool tell) {
          tick_pending_ = false;
          if (tell) TakeSessionEvents(inbox_->Take());
        });
  }
  // Once a second at least: the countdown and the time since the last beacon.
  ShowLiveStatus(since_status_.elapsed() >= 1000);
}

// Built from the title, the state with its countdown, the beacon and frame totals, the time since
// the last beacon and any capture problem.
QString LiveReceiver::LiveStatusText() const {
  QString text = title_ + QStringLiteral(": ") +
                 DescribeLinkState(state_, link_ ? link_->RetryLeft() : std::chrono::seconds(0));
  text += QStringLiteral("; %1 beacons, %2 frames").arg(beacons_).arg(frames_);
  text += last_beacon_ > 0
              ? QStringLiteral("; last beacon %1 ago").arg(Elapsed(since_beacon_.elapsed()))
              : QStringLiteral("; no beacon yet");
  if (!capture_problem_.isEmpty()) text += QStringLiteral("; ") + capture_problem_;
  return text;
}

// now forces a refresh; otherwise only a pending change does. Text written by another command
// stays kForeignStatusMs from when it was first seen here. own_status_ is empty after Start, so
// the first call always writes.
void LiveReceiver::ShowLiveStatus(bool now) {
  if (!now && !status_behind_) return;
  if (!own_status_.isEmpty() && model_.StatusText() != own_status_) {
    // Another command's outcome stays a while.
    if (!since_foreign_.isValid()) since_foreign_.start();
    if (since_foreign_.elapsed() < kForeignStatusMs) return;
  }
  // Reset so that the next foreign text gets its full time.
  since_foreign_.invalidate();
  status_behind_ = false;
  since_status_.start();
  own_status_ = LiveStatusText();
  model_.ShowProgress(own_status_, Details());
}

void LiveReceiver::Note(const QString& line, MessageKind kind) {
  details_.append(Clock() + QLatin1Char(' ') + line);
  // Among the other messages, the session's own say which source they come from.
  model_.AddMessage({title_ + QStringLiteral(": ") + line, kind});
}

// link_->Stop signals its last bytes before it returns, so their OnBytes jobs are queued while
// receiving_ is still true; the end job is queued after them and sees all the bytes.
bool LiveReceiver::Stop() {
  if (!receiving_) {
    model_.ShowStatus(QStringLiteral("Not receiving: nothing to stop"));
    return true;
  }
  // What the source brought before it closed is received too.
  link_->Stop();
  receiving_ = false;
  link_.reset();
  tick_.stop();
  LogDecoder& decoder = decoder_;
  worker_.Run(
      [&decoder] {
        Ended ended;
        // A frame in progress makes no record, live or from the capture.
        ended.end = decoder.EndSession(/*write_table=*/true);
        decoder.SetBeaconListener(nullptr);
        std::error_code ec;
        // For a capture, a file counts only if something was received; for a followed log, only if
        // it still exists as a regular file. The error_code overload keeps is_regular_file from
        // throwing.
        ended.have_file = ended.end.captured ? !ended.end.nothing_received
                                             : std::filesystem::is_regular_file(ended.end.file, ec);
        ended.record_count = decoder.RecordCount();
        ended.logs = decoder.Logs();
        return ended;
      },
      [this](const Ended& ended) { OnEnded(ended); });
  return true;
}

// The last events go through TakeSessionEvents like live ones; the chart is then brought up to
// date at once, since the tick no longer runs.
void LiveReceiver::OnEnded(const Ended& ended) {
  const SessionEnd& end = ended.end;
  TakeSessionEvents({end.events, end.beacons, end.frames, ended.record_count});
  model_.ChartNewRecords();
  chart_behind_ = false;
  Note(QStringLiteral("stopped"));

  const std::filesystem::path& file = end.file;
  // The records number shown is the beacon total, one record per beacon.
  QString summary = QStringLiteral("%1: %2 records, %3 frames received")
                        .arg(ShownName(file))
                        .arg(end.beacons)
                        .arg(end.frames);
  if (end.captured && end.nothing_received) {
    summary = title_ + QStringLiteral(": nothing received: no capture kept");
  } else if (end.table) {
    summary += QStringLiteral("; table written");
  }
  QString outcome;
  if (end.rescue) outcome = RescueText(*end.rescue, end.rescued_bytes);
  // A failure to capture outranks everything and ends the search; otherwise the first failure to
  // write is used, and only if no rescue text was set.
  for (const Failure& failure : end.failures) {
    if (failure.stage == Stage::kNotCaptured) {
      outcome = ShownName(file) + QStringLiteral(": %1 received bytes could not be captured: %2")
                                      .arg(failure.amount)
                                      .arg(ToQString(failure.error.message()));
      break;
    }
    if (outcome.isEmpty() && failure.stage == Stage::kNotWritten) {
      outcome = WriteResultText(WriteResult{failure.file, failure.error});
    }
  }
  // The file is queued and remembered as if it had been opened.
  if (ended.have_file) {
    const QString shown = QDir::toNativeSeparators(ToQString(file));
    model_.SetQueue({shown});
    history_.Remember({shown});
  }
  model_.SetLogs(ended.logs);
  Note(summary);
  if (!outcome.isEmpty()) Note(outcome, MessageKind::kFailure);
  // The failure, if any, takes the status line in place of the summary.
  own_status_ = outcome.isEmpty() ? summary : outcome;
  // Both are in the messages already.
  model_.ShowProgress(own_status_, Details());
  // Idle only once the end is shown; ReceivingChanged(false) follows.
  model_.SetBusy(BatchModel::Activity::kIdle);
  emit ReceivingChanged(false);
}

}  // namespace oribi2::ui
