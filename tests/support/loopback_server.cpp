// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <optional>

namespace oribi2::testing {

// Keeps asio out of the header. The acceptor and the socket are bound to the same io_context, and
// client stays empty until Accept.
struct LoopbackServer::Parts {
  asio::io_context io;
  asio::ip::tcp::acceptor listener{io};
  std::optional<asio::ip::tcp::socket> client;
};

LoopbackServer::LoopbackServer(const std::string& address) : parts_(std::make_unique<Parts>()) {
  // Port 0 lets the system choose a free port; the chosen port is read back after bind.
  const asio::ip::tcp::endpoint at(asio::ip::make_address(address), 0);
  parts_->listener.open(at.protocol());
  parts_->listener.bind(at);
  // The backlog of 4 lets a client connect before the test calls Accept.
  parts_->listener.listen(4);
  port_ = parts_->listener.local_endpoint().port();
}

LoopbackServer::~LoopbackServer() { Hangup(); }

void LoopbackServer::Accept() {
  parts_->client.emplace(parts_->io);
  std::error_code error;
  parts_->listener.accept(*parts_->client, error);
  EXPECT_FALSE(error) << error.message();
}

void LoopbackServer::Send(const Bytes& bytes) {
  // Sending before Accept fails the test and returns from Send.
  ASSERT_TRUE(parts_->client.has_value());
  std::error_code error;
  asio::write(*parts_->client, asio::buffer(bytes), error);
  EXPECT_FALSE(error) << error.message();
}

void LoopbackServer::Hangup() {
  // With no client this is a no-op, so the destructor can always call it. Errors are ignored so an
  // already broken connection does not fail the test.
  if (!parts_->client) return;
  std::error_code ignored;
  parts_->client->shutdown(asio::socket_base::shutdown_both, ignored);
  parts_->client->close(ignored);
  parts_->client.reset();
}

void LoopbackServer::StopListening() {
  std::error_code ignored;
  // Only the listener closes; an accepted client stays connected.
  parts_->listener.close(ignored);
}

}  // namespace oribi2::testing
