// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/live/live_link.h"

#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>
#include <cstdint>
#include <utility>

#include "ui/common/qt_paths.h"

namespace oribi2::ui {

using namespace std::chrono_literals;

QString DescribeLinkState(const QString& state, std::chrono::seconds retry_left) {
  if (retry_left.count() <= 0) return state;
  return state + QStringLiteral("; trying again in %1 s").arg(retry_left.count());
}

std::chrono::seconds LiveLink::RetryLeft() const {
  if (!Retrying()) return 0s;
  const auto elapsed = std::chrono::milliseconds(since_retry_.elapsed());
  const auto left = std::chrono::ceil<std::chrono::seconds>(retry_in_ - elapsed);
  return std::max(left, 1s);
}

void LiveLink::Retry(SourceEvent::Kind kind, const QString& state) {
  retry_in_ = delay_.Next();
  since_retry_.start();
  emit StateChanged({kind, state, retry_in_});
  QTimer::singleShot(retry_in_, this, [this] {
    retry_in_ = 0s;
    Start();
  });
}

void LiveLink::Connected(const QString& state) {
  delay_.Reset();
  retry_in_ = 0s;
  emit StateChanged({SourceEvent::Kind::kConnected, state, 0s});
}

namespace {

// A client of a KISS TCP server. A connection that neither opens nor fails within
// kConnectLimit (a host that drops what is sent to it) counts as refused.
class TcpLink final : public LiveLink {
 public:
  static constexpr std::chrono::seconds kConnectLimit{10};

  explicit TcpLink(TcpAddress address) : address_(std::move(address)) {
    socket_ = new QTcpSocket(this);
    connect_timer_ = new QTimer(this);
    connect_timer_->setSingleShot(true);
    connect(connect_timer_, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("no answer within %1 s").arg(kConnectLimit.count())); });
    connect(socket_, &QTcpSocket::connected, this, [this] {
      connect_timer_->stop();
      phase_ = Phase::kUp;
      Connected(QStringLiteral("connected"));
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this] { Read(); });
    connect(socket_, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
              Fail(error == QAbstractSocket::RemoteHostClosedError ? QString()
                                                                   : socket_->errorString());
            });
    connect(socket_, &QAbstractSocket::disconnected, this, [this] { Fail(QString()); });
  }

  void Start() override {
    phase_ = Phase::kConnecting;
    connect_timer_->start(kConnectLimit);
    socket_->connectToHost(ToQString(address_.host), address_.port);
  }

 private:
  enum class Phase { kConnecting, kUp, kWaiting };

  void Read() {
    if (socket_->bytesAvailable() > 0) emit BytesArrived(socket_->readAll());
  }

  // `reason` empty: the other side closed the connection.
  void Fail(const QString& reason) {
    if (phase_ == Phase::kWaiting) return;
    const bool was_up = phase_ == Phase::kUp;
    phase_ = Phase::kWaiting;
    connect_timer_->stop();
    // What came before the end is still the stream's.
    Read();
    // Not from inside the socket's own signal.
    QMetaObject::invokeMethod(socket_, &QAbstractSocket::abort, Qt::QueuedConnection);
    if (was_up) {
      Retry(SourceEvent::Kind::kLost,
            reason.isEmpty() ? QStringLiteral("connection closed by the other side")
                             : QStringLiteral("connection lost: ") + reason);
    } else {
      Retry(SourceEvent::Kind::kConnectFailed,
            reason.isEmpty() ? QStringLiteral("connection closed by the other side") : reason);
    }
  }

  TcpAddress address_;
  QTcpSocket* socket_;
  QTimer* connect_timer_;
  Phase phase_ = Phase::kWaiting;
};

// A KISS TNC on a serial line: 8 data bits, no parity, one stop bit, no flow control.
class SerialLink final : public LiveLink {
 public:
  explicit SerialLink(SerialLine address) : address_(std::move(address)) {
    port_ = new QSerialPort(this);
    port_->setPortName(ToQString(address_.device));
    connect(port_, &QSerialPort::readyRead, this, [this] { Read(); });
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
      if (!up_ || error == QSerialPort::NoError || error == QSerialPort::TimeoutError) return;
      up_ = false;
      Read();
      const QString reason = port_->errorString();
      QMetaObject::invokeMethod(port_, &QSerialPort::close, Qt::QueuedConnection);
      Retry(SourceEvent::Kind::kLost, QStringLiteral("serial error: ") + reason);
    });
  }

  void Start() override {
    if (port_->isOpen()) port_->close();
    port_->clearError();
    const bool open = port_->open(QIODevice::ReadOnly) && port_->setBaudRate(address_.baud) &&
                      port_->setDataBits(QSerialPort::Data8) &&
                      port_->setParity(QSerialPort::NoParity) &&
                      port_->setStopBits(QSerialPort::OneStop) &&
                      port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!open) {
      const QString reason = port_->errorString();
      port_->close();
      Retry(SourceEvent::Kind::kConnectFailed, QStringLiteral("serial error: ") + reason);
      return;
    }
    up_ = true;
    Connected(QStringLiteral("open"));
  }

 private:
  void Read() {
    if (port_->bytesAvailable() > 0) emit BytesArrived(port_->readAll());
  }

  SerialLine address_;
  QSerialPort* port_;
  bool up_ = false;
};

// The core's follower of a growing log, asked on a timer without waiting.
class FollowLink final : public LiveLink {
 public:
  static constexpr std::chrono::milliseconds kInterval{50};

  explicit FollowLink(const FollowedPath& address) : source_(MakeFollowedLog(address)) {
    timer_ = new QTimer(this);
    timer_->setInterval(kInterval);
    connect(timer_, &QTimer::timeout, this, [this] { Poll(); });
  }

  void Start() override {
    timer_->start();
    Poll();
  }

 private:
  void Poll() {
    bytes_.clear();
    events_.clear();
    source_->Poll(0ms, bytes_, events_);
    // The bytes of one poll follow its events: a log opened, cut short or replaced is read
    // from its start in the same poll.
    for (const SourceEvent& e : events_) {
      const QString state = e.kind == SourceEvent::Kind::kConnected
                                ? QStringLiteral("following")
                                : ToQString(DescribeSourceEvent(e));
      emit StateChanged({e.kind, state, 0s});
    }
    if (!bytes_.empty()) {
      emit BytesArrived(QByteArray(reinterpret_cast<const char*>(bytes_.data()),
                                   static_cast<qsizetype>(bytes_.size())));
    }
  }

  std::unique_ptr<LiveSource> source_;
  QTimer* timer_;
  std::vector<std::uint8_t> bytes_;
  std::vector<SourceEvent> events_;
};

}  // namespace

std::unique_ptr<LiveLink> MakeTcpLink(const TcpAddress& address) {
  return std::make_unique<TcpLink>(address);
}
std::unique_ptr<LiveLink> MakeSerialLink(const SerialLine& address) {
  return std::make_unique<SerialLink>(address);
}
std::unique_ptr<LiveLink> MakeFollowLink(const FollowedPath& address) {
  return std::make_unique<FollowLink>(address);
}

std::unique_ptr<LiveLink> MakeLink(const LiveSourceAddress& address) {
  if (const auto* tcp = std::get_if<TcpAddress>(&address)) return MakeTcpLink(*tcp);
  if (const auto* serial = std::get_if<SerialLine>(&address)) return MakeSerialLink(*serial);
  return MakeFollowLink(std::get<FollowedPath>(address));
}

QString SourceTitle(const LiveSourceAddress& address) {
  if (const auto* tcp = std::get_if<TcpAddress>(&address)) {
    return ToQString(tcp->host) + QStringLiteral(":%1").arg(tcp->port);
  }
  if (const auto* serial = std::get_if<SerialLine>(&address)) {
    return ToQString(serial->device) + QStringLiteral(" at %1 baud").arg(serial->baud);
  }
  return ShownName(ToQString(std::get<FollowedPath>(address).log.filename()));
}

}  // namespace oribi2::ui
