// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/frames.h"

namespace oribi2::testing {

// A KISS TCP server on a free loopback port ("127.0.0.1", or "::1"), scripted by the test, one
// client at a time. Works on every platform the core is built for.
class LoopbackServer {
 public:
  explicit LoopbackServer(const std::string& address = "127.0.0.1");
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t Port() const { return port_; }
  // Takes up the next client; it has connected already (the backlog holds it).
  void Accept();
  void Send(const Bytes& bytes);
  // Closes the client's connection.
  void Hangup();
  // Refuses connections from now on.
  void StopListening();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::uint16_t port_ = 0;
};

}  // namespace oribi2::testing
