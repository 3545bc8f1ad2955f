// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "live/live_source.h"

namespace oribi2::ui {

// The state and, while a retry waits, "; trying again in N s" with the seconds left.
QString DescribeLinkState(const QString& state, std::chrono::seconds retry_left);

// The core's live source for the window: polled on a thread of its own, so that neither a
// connection under way nor a burst of bytes holds up the window; what it brings is handed to
// the window's thread in order, as signals.
class LiveLink : public QObject {
  Q_OBJECT

 public:
  explicit LiveLink(std::unique_ptr<LiveSource> source);
  ~LiveLink() override;
  LiveLink(const LiveLink&) = delete;
  LiveLink& operator=(const LiveLink&) = delete;

  // Starts connecting, opening or following.
  void Start();
  // Closes the source; what it brought before is signalled first, from within this call.
  void Stop();
  // Whether a retry's delay is in its seconds, for the status line's countdown.
  bool Retrying() const { return retry_in_.count() > 0; }
  // Seconds left before the next try, rounded up; 0 when none is waiting.
  std::chrono::seconds RetryLeft() const;

 signals:
  void BytesArrived(const QByteArray& bytes);
  void StateChanged(const oribi2::SourceEvent& event);

 private:
  using Brought = std::variant<QByteArray, SourceEvent>;

  void PollUntilStopped();
  // On the window's thread: signals what the source brought since the last call.
  void Deliver();

  std::unique_ptr<LiveSource> source_;
  std::thread poller_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<Brought> brought_;  // guarded by mutex_
  std::chrono::seconds retry_in_{0};
  QElapsedTimer since_retry_;
};

std::unique_ptr<LiveLink> MakeLink(const LiveSourceAddress& address);

// How the window names a source: "localhost:8001", "/dev/ttyUSB0 at 9600 baud", "pass.kss" (the followed log's name).
QString SourceTitle(const LiveSourceAddress& address);

}  // namespace oribi2::ui
