// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace oribi2 {

// A change of a live source's state.
struct SourceEvent {
  enum class Kind {
    kConnected,      // the connection is up, the device or the log open
    kConnectFailed,  // `error`; trying again in `retry_in`
    kLost,           // the connection or device went away (`error`, none: closed by the other
                     // side); trying again in `retry_in`
    kLogTruncated,   // the followed log got shorter: followed again from its start
    kLogReplaced,    // another file now has the followed log's name: followed from its start
    kLogGone,        // no file has the followed log's name any more: waiting for one
  };
  Kind kind;
  std::error_code error;
  std::chrono::seconds retry_in{0};

  // The bytes before and after the event are not one stream: a frame they split is cut.
  bool EndsStream() const {
    return kind == Kind::kLost || kind == Kind::kLogTruncated || kind == Kind::kLogReplaced;
  }
};

// The event in words, for the status line and standard error ("connection refused; trying
// again in 2 s").
std::string DescribeSourceEvent(const SourceEvent& event);

// Where live bytes come from. One thread calls it.
class LiveSource {
 public:
  virtual ~LiveSource() = default;
  // Waits at most `timeout` (less when a signal comes) for bytes or a change of state; appends
  // the bytes that arrived to `bytes` and then the events that followed them to `events`.
  virtual void Poll(std::chrono::milliseconds timeout, std::vector<std::uint8_t>& bytes,
                    std::vector<SourceEvent>& events) = 0;
};

// After a refusal or a loss: 1 s, doubling up to 30 s; back to 1 s once connected.
class RetryDelay {
 public:
  std::chrono::seconds Next() {
    const auto d = next_;
    next_ = std::min(next_ * 2, std::chrono::seconds(30));
    return d;
  }
  void Reset() { next_ = std::chrono::seconds(1); }

 private:
  std::chrono::seconds next_{1};
};

// What the user names as a source: "tcp:HOST:PORT", "serial:DEVICE:BAUD" or "file:LOG".
struct TcpAddress {
  std::string host;
  std::uint16_t port = 8001;
};
struct SerialLine {
  std::string device;
  int baud = 9600;
};
struct FollowedPath {
  std::filesystem::path log;
};
using LiveSourceAddress = std::variant<TcpAddress, SerialLine, FollowedPath>;

// The source `text` names, or the reason it names none ("" then).
LiveSourceAddress ParseLiveSource(const std::string& text, std::string& problem);
// A TNC's bytes are captured; a followed log is already a log.
bool IsCaptured(const LiveSourceAddress& address);
// The name of a capture of the source: "localhost-8001", "ttyUSB0".
std::string SourceName(const LiveSourceAddress& address);

// KISS over TCP, a client: connects at once and again after every refusal or loss.
std::unique_ptr<LiveSource> MakeTcpSource(const TcpAddress& address);
// A KISS TNC on a serial line, opened raw at the baud rate, and again after it went away.
std::unique_ptr<LiveSource> MakeSerialSource(const SerialLine& address);
// A log that grows, read from its start and then as it grows, like tail -F.
std::unique_ptr<LiveSource> MakeFollowedLog(const FollowedPath& address);

}  // namespace oribi2
