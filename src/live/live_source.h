// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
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
    kLogGone,        // no regular file has the followed log's name any more: waiting for one
  };
  Kind kind = Kind::kConnected;
  std::error_code error;
  std::chrono::seconds retry_in{0};
  // The state in words, the same in every front end: "connected", "open", "following",
  // "Connection refused", "serial error: Input/output error", "no answer within 10 s".
  std::string state;

  // The bytes before and after the event are not one stream: a frame they split is cut.
  bool EndsStream() const {
    return kind == Kind::kLost || kind == Kind::kLogTruncated || kind == Kind::kLogReplaced;
  }
};

// "; trying again in 2 s", or nothing for no delay.
std::string RetryText(std::chrono::seconds retry_in);
// The event in words, for the status line and standard error ("Connection refused; trying
// again in 2 s").
std::string DescribeSourceEvent(const SourceEvent& event);

// Where live bytes come from. One thread calls Poll; any thread may call Interrupt.
class LiveSource {
 public:
  virtual ~LiveSource() = default;
  // Waits at most `timeout` for bytes or a change of state; appends the bytes that arrived to
  // `bytes` and then the events that followed them to `events`: no byte in `bytes` comes after
  // an event of the same call.
  virtual void Poll(std::chrono::milliseconds timeout, std::vector<std::uint8_t>& bytes,
                    std::vector<SourceEvent>& events) = 0;
  // The Poll under way, and every later one, returns soon: the source is about to go.
  virtual void Interrupt() {}
};

// After a refusal or a loss: 1 s, doubling up to 30 s; back to 1 s once a connection has
// proved itself (see MakeTcpSource).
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

// The source `text` names, or the reason it names none ("" then). An IPv6 address is written
// in brackets: "tcp:[::1]:8001".
LiveSourceAddress ParseLiveSource(const std::string& text, std::string& problem);
// Why the source cannot serve at all, found before a session starts, or "": a serial line
// that exists but is no terminal or cannot take the baud rate, a followed path that exists
// but is no regular file. A device or a log not there yet is waited for, so no problem.
std::string LiveSourceProblem(const LiveSourceAddress& address);
// Whether this system can set a serial line to `baud`.
bool SerialRateSupported(int baud);
// The state of a source before its first event: "connecting", "opening", "waiting for the log".
std::string StartingState(const LiveSourceAddress& address);
// A TNC's bytes are captured; a followed log is already a log.
bool IsCaptured(const LiveSourceAddress& address);
// The source in a capture's name: "localhost-8001", "ttyUSB0".
std::string SourceName(const LiveSourceAddress& address);

// A connection or a line that lasted this long, or delivered a whole KISS frame, has proved
// itself: the next retry waits 1 s again. One that ends sooner keeps the delay doubling, so a
// server that accepts and hangs up at once is not asked every second.
inline constexpr std::chrono::seconds kProvenAfter{10};
// A connection neither made nor refused within this long counts as refused.
inline constexpr std::chrono::seconds kConnectLimit{10};

// KISS over TCP, a client: connects at once and again after every refusal or loss.
std::unique_ptr<LiveSource> MakeTcpSource(const TcpAddress& address);
// A KISS TNC on a serial line (8 data bits, no parity, one stop bit, no flow control), opened
// raw at the baud rate, waited for while it is not there and opened again after it went away.
std::unique_ptr<LiveSource> MakeSerialSource(const SerialLine& address);
// A regular file that grows, read from its start and then as it grows, like tail -F.
std::unique_ptr<LiveSource> MakeFollowedLog(const FollowedPath& address);
// The source the address names.
std::unique_ptr<LiveSource> MakeLiveSource(const LiveSourceAddress& address);

}  // namespace oribi2
