// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window receiving live from a KISS TCP server on loopback, for the tests of live reception
// and of what is done with it.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <filesystem>

#include "support/frames.h"
#include "ui/live/live_receiver.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {

inline QByteArray Wire(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

// A KISS TCP server on loopback, as a software TNC serves one: one client at a time.
class TncServer {
 public:
  TncServer() { EXPECT_TRUE(server_.listen(QHostAddress::LocalHost)); }
  quint16 Port() const { return port_ != 0 ? port_ : server_.serverPort(); }
  // Waits for the receiver to connect.
  bool Accept() {
    if (!QTest::qWaitFor([&] { return server_.hasPendingConnections(); }, 5000)) return false;
    client_ = server_.nextPendingConnection();
    return true;
  }
  void Send(const Bytes& bytes) {
    client_->write(Wire(bytes));
    client_->flush();
  }
  void DropClient() {
    client_->disconnectFromHost();
    client_ = nullptr;
  }
  // Stops listening; Listen() takes the same port again.
  void Close() {
    port_ = server_.serverPort();
    server_.close();
  }
  bool Listen() { return server_.listen(QHostAddress::LocalHost, port_); }

 private:
  QTcpServer server_;
  QTcpSocket* client_ = nullptr;
  quint16 port_ = 0;
};

class LiveReceiverTest : public WindowFixture {
 protected:
  LiveReceiverTest() { std::filesystem::create_directory(captures_); }

  ui::LiveReceiver& Live() { return window_->Commands().Live(); }
  void StartTcp(quint16 port) {
    Live().Start({TcpAddress{"127.0.0.1", port}, ToQ(captures_)});
  }
  bool WaitForRecords(std::int64_t n) {
    // In the core, and shown by the window.
    return QTest::qWaitFor(
        [&] { return decoder_.RecordCount() == n && window_->Model().Last() == n; }, 5000);
  }
  bool WaitForStatus(const QString& part, int ms = 5000) {
    return QTest::qWaitFor([&] { return StatusLine()->text().contains(part); }, ms);
  }
  static QString ToQ(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
  QString Shown(int ch) const { return ValueBox(ch)->text(); }

  std::filesystem::path captures_ = dir_ / "captures";
};

}  // namespace oribi2::testing
