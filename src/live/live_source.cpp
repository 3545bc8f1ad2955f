// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/live_source.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <thread>

#include "platform/file_identity.h"
#include "platform/growing_file.h"


namespace oribi2 {

// Writes the count with to_chars into a 24-byte buffer, which holds any 64-bit value. A count of 2
// gives "; trying again in 2 s", and zero or less gives nothing.
std::string RetryText(std::chrono::seconds retry_in) {
  if (retry_in.count() <= 0) return "";
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, retry_in.count());
  return "; trying again in " + std::string(digits, end) + " s";
}

std::string DescribeSourceEvent(const SourceEvent& event) {
  return event.state + RetryText(event.retry_in);
}

// Any address that is neither TCP nor serial is a followed log, so that case is the fall-through.
std::string StartingState(const LiveSourceAddress& address) {
  if (std::holds_alternative<TcpAddress>(address)) return "connecting";
  if (std::holds_alternative<SerialLine>(address)) return "opening";
  return "waiting for the log";
}

namespace {

// Accepts only text that is a decimal integer from end to end. "8001" gives 8001, while "", "80x",
// " 80", "+80" and a number beyond long long give nothing. A minus sign is accepted, and callers
// check the range.
std::optional<long long> ParseWhole(const std::string& text) {
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Splits at the first colon: "tcp:localhost:8001" gives the kind "tcp" and the rest
// "localhost:8001". Text without a colon is all kind, with an empty rest. The problem is cleared
// first, so after the call a non-empty problem always marks the returned address as unusable.
LiveSourceAddress ParseLiveSource(const std::string& text, std::string& problem) {
  problem.clear();
  const auto colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
  if (kind == "file") {
    // An empty path is reported but still returned as a FollowedPath.
    if (rest.empty()) problem = "file: needs a log";
    return FollowedPath{rest};
  }
  if (kind == "tcp" || kind == "serial") {
    // "[::1]:8001": the brackets keep an IPv6 address's colons apart from the port's.
    const bool bracketed = kind == "tcp" && !rest.empty() && rest.front() == '[';
    const auto close = bracketed ? rest.find(']') : std::string::npos;
    // Rejected: no closing bracket, nothing after it, something other than a colon after it, or
    // empty brackets ("[]" gives close 1). For "[::1]:8001" close is 4, so the host is "::1" and
    // the port text is "8001".
    if (bracketed && (close == std::string::npos || close + 1 >= rest.size() ||
                      rest[close + 1] != ':' || close == 1)) {
      problem = "tcp: needs HOST:PORT, an IPv6 address in brackets: [::1]:8001";
      return TcpAddress{};
    }
    // Without brackets the last colon splits, so a device path that holds colons keeps them. A
    // colon at 0 means an empty host or device.
    const auto last = bracketed ? close + 1 : rest.rfind(':');
    if (last == std::string::npos || last == 0) {
      problem = kind == "tcp" ? "tcp: needs HOST:PORT" : "serial: needs DEVICE:BAUD";
      return TcpAddress{};
    }
    const std::string first = bracketed ? rest.substr(1, close - 1) : rest.substr(0, last);
    const std::string number_text = rest.substr(last + 1);
    const std::optional<long long> number = ParseWhole(number_text);
    if (kind == "tcp") {
      // The range check makes the cast to 16 bits lossless. On a problem the port is 0 and the
      // empty optional is never read.
      if (!number || *number < 1 || *number > 65535) problem = "tcp: needs a port of 1 to 65535";
      return TcpAddress{first, static_cast<std::uint16_t>(problem.empty() ? *number : 0)};
    }
    // A rate must be at least 1, must fit in int before the cast, and must pass
    // SerialRateSupported. "serial:/dev/ttyUSB0:9600" gives the device "/dev/ttyUSB0" at 9600
    // baud.
    if (!number || *number < 1) {
      problem = "serial: needs a baud rate";
    } else if (*number > std::numeric_limits<int>::max() ||
               !SerialRateSupported(static_cast<int>(*number))) {
      problem = "serial: " + number_text + " baud is not a rate this system can set";
    }
    return SerialLine{first, problem.empty() ? static_cast<int>(*number) : 0};
  }
  problem = "a source is tcp:HOST:PORT, serial:DEVICE:BAUD or file:LOG";
  return FollowedPath{};
}

bool IsCaptured(const LiveSourceAddress& address) { return !std::holds_alternative<FollowedPath>(address); }

std::string SourceName(const LiveSourceAddress& address) {
  if (const auto* tcp = std::get_if<TcpAddress>(&address)) {
    // Eight bytes hold any 16-bit port. An IPv6 host keeps its colons, so "[::1]:8001" is named
    // "::1-8001".
    char digits[8];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, tcp->port);
    return tcp->host + "-" + std::string(digits, end);
  }
  if (const auto* serial = std::get_if<SerialLine>(&address)) {
    return std::filesystem::path(serial->device).filename().string();
  }
  return std::get<FollowedPath>(address).log.filename().string();
}

namespace {

// ReadMore reads 64 KiB at a time, so sixteen full chunks reach the 1 MiB cap below.
constexpr std::size_t kReadChunk = 1 << 16;
// Whatever arrives within one Poll beyond this waits for the next, so the caller gets to decode,
// capture and look at signals in between.
constexpr std::size_t kMostPerPoll = 1 << 20;

// A log read as it grows. Portable: it only reads files and asks for their identity.
class FollowedLog final : public LiveSource {
 public:
  explicit FollowedLog(std::filesystem::path log) : log_(std::move(log)) {}

  // Either opens the log and returns, or reads what was appended. Only when nothing was read does
  // it check whether the name still leads to the same file, at least as long as what was read. It
  // sleeps only when none of these has anything to report.
  void Poll(std::chrono::milliseconds timeout, std::vector<std::uint8_t>& bytes,
            std::vector<SourceEvent>& events) override {
    using Kind = SourceEvent::Kind;
    if (!in_.IsOpen()) {
      const Found found = Open();
      if (found == Found::kRegular) {
        not_regular_told_ = false;
        // Its bytes come with the next call, after this event.
        events.push_back(Event(Kind::kConnected, "following"));
        return;
      }
      // A non-regular file is reported once per stretch, and a missing log gives no event here.
      if (found == Found::kNotRegular && !not_regular_told_) {
        events.push_back(Event(Kind::kLogGone, "the log is no regular file; waiting for one"));
      }
      not_regular_told_ = found == Found::kNotRegular;
      // The pause keeps a missing log from being checked in a busy loop. A timeout of zero does
      // not sleep.
      std::this_thread::sleep_for(std::min(timeout, kPause));
      return;
    }
    if (ReadMore(bytes)) return;
    // Nothing new: has the log been cut short, replaced or removed? The bytes of what follows
    // come with the next call.
    const std::optional<FileIdentity> now = IdentityOf(log_);
    if (!now) {
      // Reported once per absence. in_ stays open, so if the name comes back with another file,
      // the identity check reports it as replaced.
      if (!gone_) events.push_back(Event(Kind::kLogGone, "the log is gone; waiting for it to come back"));
      gone_ = true;
    } else if (*now != identity_) {
      events.push_back(
          Event(Kind::kLogReplaced, "the log was replaced; following the new one from its start"));
      in_.Close();
      gone_ = false;
      // Read from the next call on; no regular file any more: waited for as at the start.
      Open();
      return;
    } else {
      gone_ = false;
      std::error_code ec;
      const auto size = std::filesystem::file_size(log_, ec);
      // offset_ counts bytes read since the open or the last seek. After 5000 bytes, a file of
      // 1200 bytes is taken as cut short and read again from byte 0. A failed size query skips the
      // check.
      if (!ec && static_cast<std::int64_t>(size) < offset_) {
        events.push_back(Event(Kind::kLogTruncated,
                               "the log got shorter; following it again from its start"));
        in_.Seek(0);
        offset_ = 0;
        return;
      }
    }
    std::this_thread::sleep_for(std::min(timeout, kPause));
  }

 private:
  static constexpr std::chrono::milliseconds kPause{100};
  enum class Found { kNone, kNotRegular, kRegular };

  // Only kind and state are set; retry_in stays zero, so DescribeSourceEvent adds no retry text.
  static SourceEvent Event(SourceEvent::Kind kind, const char* state) {
    SourceEvent e;
    e.kind = kind;
    e.state = state;
    return e;
  }

  // Only a regular file is followed: a device such as /dev/zero would be read without end.
  Found Open() {
    std::error_code ec;
    // A failed status query counts as no log. The identity is taken before opening.
    const auto status = std::filesystem::status(log_, ec);
    if (!std::filesystem::exists(status)) return Found::kNone;
    if (!std::filesystem::is_regular_file(status)) return Found::kNotRegular;
    const std::optional<FileIdentity> id = IdentityOf(log_);
    if (!id) return Found::kNone;
    if (!in_.Open(log_)) return Found::kNone;
    identity_ = *id;
    offset_ = 0;
    return Found::kRegular;
  }
  // True when bytes were read.
  bool ReadMore(std::vector<std::uint8_t>& bytes) {
    const std::size_t before = bytes.size();
    while (bytes.size() - before < kMostPerPoll) {
      const std::size_t at = bytes.size();
      bytes.resize(at + kReadChunk);
      const std::size_t got = in_.Read(bytes.data() + at, kReadChunk);
      bytes.resize(at + got);
      offset_ += static_cast<std::int64_t>(got);
      if (got < kReadChunk) break;
    }
    return bytes.size() > before;
  }

  std::filesystem::path log_;
  GrowingFile in_;
  FileIdentity identity_;
  std::int64_t offset_ = 0;
  // Each flag keeps its report to one per stretch of the same condition.
  bool gone_ = false;
  bool not_regular_told_ = false;
};

}  // namespace

std::unique_ptr<LiveSource> MakeFollowedLog(const FollowedPath& address) {
  return std::make_unique<FollowedLog>(address.log);
}

std::unique_ptr<LiveSource> MakeLiveSource(const LiveSourceAddress& address) {
  if (const auto* tcp = std::get_if<TcpAddress>(&address)) return MakeTcpSource(*tcp);
  if (const auto* serial = std::get_if<SerialLine>(&address)) return MakeSerialSource(*serial);
  return MakeFollowedLog(std::get<FollowedPath>(address));
}

}  // namespace oribi2
