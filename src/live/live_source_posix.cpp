// SPDX-License-Identifier: GPL-3.0-or-later
// KISS over TCP and serial TNCs. POSIX sockets and termios; on Windows the window's Qt sources
// serve them and these report that they are not supported.
#include "live/live_source.h"

#ifdef _WIN32

namespace oribi2 {
namespace {
// The first Poll reports one kConnectFailed with not_supported, an empty state and no retry delay.
// Every later Poll returns at once with nothing.
class Unsupported final : public LiveSource {
 public:
  void Poll(std::chrono::milliseconds, std::vector<std::uint8_t>&,
            std::vector<SourceEvent>& events) override {
    if (told_) return;
    told_ = true;
    events.push_back({SourceEvent::Kind::kConnectFailed,
                      std::make_error_code(std::errc::not_supported), std::chrono::seconds(0)});
  }

 private:
  bool told_ = false;
};
}  // namespace

std::unique_ptr<LiveSource> MakeTcpSource(const TcpAddress&) { return std::make_unique<Unsupported>(); }
std::unique_ptr<LiveSource> MakeSerialSource(const SerialLine&) {
  return std::make_unique<Unsupported>();
}

}  // namespace oribi2

#else

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

namespace oribi2 {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kReadChunk = 1 << 16;
constexpr std::size_t kMostPerPoll = 1 << 20;

// Errors built from errno use the generic category, so they compare equal to std::errc values.
std::error_code Errno(int e) { return {e, std::generic_category()}; }

// Rounds up, so a remaining 0.3 ms becomes 1 ms rather than a poll that returns at once. A
// deadline already passed gives 0.
int Millis(Clock::duration d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return ms < 0 ? 0 : static_cast<int>(ms);
}

// A byte stream that is opened, read until it goes away, and opened again after a delay.
class ReconnectingSource : public LiveSource {
 public:
  ~ReconnectingSource() override { CloseFd(); }

  // While closed and before the next attempt, it sleeps and returns empty. A failed open waits 1,
  // 2, 4 … up to 30 s before the next try. A successful open resets the delay and, in the same
  // call, goes on to wait for bytes.
  void Poll(std::chrono::milliseconds timeout, std::vector<std::uint8_t>& bytes,
            std::vector<SourceEvent>& events) override {
    const auto now = Clock::now();
    if (fd_ < 0) {
      if (now < next_attempt_) {
        // poll() without descriptors sleeps, and a signal cuts it short.
        poll(nullptr, 0, std::min(Millis(next_attempt_ - now), static_cast<int>(timeout.count())));
        return;
      }
      std::error_code error;
      fd_ = Open(error);
      if (fd_ < 0) {
        const auto delay = delay_.Next();
        next_attempt_ = Clock::now() + delay;
        // Aggregate order is kind, error, retry_in, so the state stays empty.
        events.push_back({SourceEvent::Kind::kConnectFailed, error, delay});
        return;
      }
      delay_.Reset();
      events.push_back({SourceEvent::Kind::kConnected, {}, {}});
    }
    pollfd p{fd_, POLLIN, 0};
    // A timeout, or a poll cut short by a signal, returns with nothing read.
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return;
    const std::size_t before = bytes.size();
    // Reads until the descriptor runs dry. With 100000 bytes waiting, 65536 and then 34464 are
    // appended, and the next read's EAGAIN ends the call. Anything past 1 MiB waits for the next
    // Poll.
    for (;;) {
      const std::size_t at = bytes.size();
      bytes.resize(at + kReadChunk);
      const ssize_t n = read(fd_, bytes.data() + at, kReadChunk);
      // errno is saved before the resize can change it.
      const int e = errno;
      bytes.resize(at + (n > 0 ? static_cast<std::size_t>(n) : 0));
      if (n > 0) {
        if (bytes.size() - before >= kMostPerPoll) return;
        continue;
      }
      if (n < 0 && (e == EAGAIN || e == EWOULDBLOCK || e == EINTR)) return;
      // End of stream or a failure: the source went away.
      CloseFd();
      const auto delay = delay_.Next();
      next_attempt_ = Clock::now() + delay;
      // A read of 0 means the other side closed, so the event carries no error. A failed read
      // carries its errno.
      events.push_back({SourceEvent::Kind::kLost, n < 0 ? Errno(e) : std::error_code(), delay});
      return;
    }
  }

 protected:
  // A non-blocking descriptor, or -1 with the reason.
  virtual int Open(std::error_code& error) = 0;

 private:
  void CloseFd() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  RetryDelay delay_;
  // Starts at the epoch, so the first Poll tries to open at once.
  Clock::time_point next_attempt_{};
};

class TcpSource final : public ReconnectingSource {
 public:
  explicit TcpSource(TcpAddress address) : address_(std::move(address)) {}

 private:
  // Applies to each resolved address in turn.
  static constexpr int kConnectTimeoutMs = 5000;

  // Tries the resolved addresses in order until one connects, keeping the last failure as the
  // error. Any resolution failure is reported as host_unreachable, whatever getaddrinfo returned.
  int Open(std::error_code& error) override {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(address_.port);
    if (const int rc = getaddrinfo(address_.host.c_str(), port.c_str(), &hints, &found); rc != 0) {
      error = std::make_error_code(std::errc::host_unreachable);
      return -1;
    }
    int fd = -1;
    error = std::make_error_code(std::errc::connection_refused);
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
      fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) {
        error = Errno(errno);
        continue;
      }
      int e = 0;
      if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
        e = errno;
        // The socket is non-blocking, so connect reports EINPROGRESS. Writability then means the
        // attempt finished, and SO_ERROR tells whether it succeeded.
        if (e == EINPROGRESS) {
          pollfd p{fd, POLLOUT, 0};
          const int ready = poll(&p, 1, kConnectTimeoutMs);
          socklen_t len = sizeof e;
          if (ready <= 0) {
            e = ready == 0 ? ETIMEDOUT : errno;
          } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &len) != 0) {
            e = errno;
          }
        }
      }
      if (e != 0) {
        error = Errno(e);
        close(fd);
        fd = -1;
        continue;
      }
      // A TNC that vanishes without closing is noticed, in time.
      const int on = 1;
      // The result is not checked; the connection is used either way.
      setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    }
    freeaddrinfo(found);
    return fd;
  }

  TcpAddress address_;
};

// 9600 gives B9600. A rate not listed, such as 14400, makes Open fail with invalid_argument before
// touching the device.
std::optional<speed_t> Speed(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return std::nullopt;
  }
}

class SerialSource final : public ReconnectingSource {
 public:
  explicit SerialSource(SerialLine address) : address_(std::move(address)) {}

 private:
  int Open(std::error_code& error) override {
    const std::optional<speed_t> speed = Speed(address_.baud);
    if (!speed) {
      error = std::make_error_code(std::errc::invalid_argument);
      return -1;
    }
    // O_NOCTTY keeps the line from becoming the controlling terminal. O_NONBLOCK lets Poll read
    // until EAGAIN.
    const int fd = open(address_.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = Errno(errno);
      return -1;
    }
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
      error = Errno(errno);
      close(fd);
      return -1;
    }
    // Raw mode turns off line editing, echo and translation, so KISS bytes pass unchanged. CLOCAL
    // ignores modem lines, and CREAD enables the receiver.
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&t, *speed);
    cfsetospeed(&t, *speed);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
      error = Errno(errno);
      close(fd);
      return -1;
    }
    return fd;
  }

  SerialLine address_;
};

}  // namespace

std::unique_ptr<LiveSource> MakeTcpSource(const TcpAddress& address) {
  return std::make_unique<TcpSource>(address);
}
std::unique_ptr<LiveSource> MakeSerialSource(const SerialLine& address) {
  return std::make_unique<SerialSource>(address);
}

}  // namespace oribi2

#endif
