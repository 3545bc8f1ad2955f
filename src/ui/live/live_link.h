// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

#include "live/live_source.h"

class QSerialPort;
class QTcpSocket;
class QTimer;

namespace oribi2::ui {

// A change of a link's state: its kind, the state in words ("connected", "Connection refused",
// "serial error: No such file or directory") and the delay before the next try, if any.
struct LinkEvent {
  SourceEvent::Kind kind = SourceEvent::Kind::kConnected;
  QString state;
  std::chrono::seconds retry_in{0};

  bool EndsStream() const { return SourceEvent{kind, {}, {}}.EndsStream(); }
};

// The state and, while a retry waits, "; trying again in N s" with the seconds left.
QString DescribeLinkState(const QString& state, std::chrono::seconds retry_left);

// Where the window's live bytes come from, on the window's thread: a TNC over TCP, on a serial
// line or a log that grows. Tries again after a refusal or a loss, 1 s doubling to 30 s.
class LiveLink : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // Starts connecting, opening or following.
  virtual void Start() = 0;
  // Whether a retry's delay is in its seconds, for the status line's countdown.
  bool Retrying() const { return retry_in_.count() > 0; }
  // Seconds left before the next try, rounded up; 0 when none is waiting.
  std::chrono::seconds RetryLeft() const;

 signals:
  void BytesArrived(const QByteArray& bytes);
  void StateChanged(const oribi2::ui::LinkEvent& event);

 protected:
  // Says so and tries again (Start()) once the delay has passed.
  void Retry(SourceEvent::Kind kind, const QString& state);
  void Connected(const QString& state);

 private:
  RetryDelay delay_;
  std::chrono::seconds retry_in_{0};
  QElapsedTimer since_retry_;
};

std::unique_ptr<LiveLink> MakeTcpLink(const TcpAddress& address);
std::unique_ptr<LiveLink> MakeSerialLink(const SerialLine& address);
std::unique_ptr<LiveLink> MakeFollowLink(const FollowedPath& address);
std::unique_ptr<LiveLink> MakeLink(const LiveSourceAddress& address);

// How the window names a source: "localhost:8001", "/dev/ttyUSB0 at 9600 baud", "pass.kss" (the followed log's name).
QString SourceTitle(const LiveSourceAddress& address);

}  // namespace oribi2::ui
