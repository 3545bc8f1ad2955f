// SPDX-License-Identifier: GPL-3.0-or-later
// KISS over TCP and serial TNCs, on every platform through standalone Asio. Each source runs
// its own I/O context inside Poll, on the caller's thread; no Asio signal handling is used.
#include <asio.hpp>

#include <array>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>

#include "live/live_source.h"

namespace oribi2 {
namespace {

using Clock = std::chrono::steady_clock;
using Kind = SourceEvent::Kind;
constexpr std::size_t kReadChunk = 1 << 16;
// Whatever arrives within one Poll beyond this waits for the next, so the caller gets to decode,
// capture and look at signals in between.
constexpr std::size_t kMostPerPoll = 1 << 20;

// The system's error as the standard library knows it, so that it compares equal to its
// std::errc; Asio keeps such errors in a category of its own. Its words are taken before.
std::error_code Standard(const std::error_code& error) {
  if (error.category() == asio::error::get_system_category()) {
    return {error.value(), std::system_category()};
  }
  return error;
}

// The error in words to go inside a sentence: Windows ends its own with a full stop.
std::string Words(const std::error_code& error) {
  std::string words = error.message();
  while (!words.empty() && (words.back() == '.' || words.back() == ' ' || words.back() == '\r' ||
                            words.back() == '\n')) {
    words.pop_back();
  }
  return words;
}

SourceEvent Event(Kind kind, std::string state, std::error_code error = {},
                  std::chrono::seconds retry_in = {}) {
  SourceEvent e;
  e.kind = kind;
  e.state = std::move(state);
  e.error = Standard(error);
  e.retry_in = retry_in;
  return e;
}

std::string Digits(long long n) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  return std::string(digits, end);
}

// Notices the end of a whole KISS frame in a stream: FEND, at least one byte, FEND.
class FrameWatch {
 public:
  void Restart() { *this = FrameWatch(); }
  void Feed(const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n && !whole_; ++i) {
      if (bytes[i] == 0xC0) {
        whole_ = inside_ && content_;
        inside_ = true;
        content_ = false;
      } else if (inside_) {
        content_ = true;
      }
    }
  }
  bool SawWholeFrame() const { return whole_; }

 private:
  bool inside_ = false;
  bool content_ = false;
  bool whole_ = false;
};

// A byte stream that is opened, read until it goes away, and opened again after a delay.
class ReconnectingSource : public LiveSource {
 public:
  void Poll(std::chrono::milliseconds timeout, std::vector<std::uint8_t>& bytes,
            std::vector<SourceEvent>& events) override {
    if (interrupted_) return;
    if (io_.stopped()) io_.restart();
    bytes_ = &bytes;
    events_ = &events;
    const std::size_t bytes_before = bytes.size();
    const std::size_t events_before = events.size();
    if (phase_ == Phase::kClosed) Open();
    const auto deadline = Clock::now() + timeout;
    while (bytes.size() == bytes_before && events.size() == events_before && !interrupted_ &&
           Clock::now() < deadline) {
      if (io_.run_one_until(deadline) == 0 && io_.stopped()) break;
    }
    // What else is ready now; nothing after an event, so that every byte comes before it.
    while (events.size() == events_before && bytes.size() - bytes_before < kMostPerPoll &&
           !interrupted_ && io_.poll_one() > 0) {
    }
    bytes_ = nullptr;
    events_ = nullptr;
  }

  void Interrupt() override {
    interrupted_ = true;
    io_.stop();
  }

 protected:
  using Chunk = std::array<std::uint8_t, kReadChunk>;
  using ReadDone = std::function<void(const std::error_code&, std::size_t)>;

  // Starts opening: ends in Opened() or OpenFailed(), now or from a handler.
  virtual void StartOpen() = 0;
  virtual void StartRead(Chunk& chunk, ReadDone done) = 0;
  virtual void CloseStream() = 0;
  // The state after the stream went away with `error` (eof: closed by the other side).
  virtual std::string LostState(const std::error_code& error) const = 0;

  void Opened(const char* state) {
    phase_ = Phase::kOpen;
    opened_at_ = Clock::now();
    frames_.Restart();
    events_->push_back(Event(Kind::kConnected, state));
    Read();
  }
  void OpenFailed(std::string state, const std::error_code& error) {
    CloseStream();
    const auto delay = delay_.Next();
    events_->push_back(Event(Kind::kConnectFailed, std::move(state), error, delay));
    Wait(delay);
  }
  // Tells handlers of an earlier attempt from those of the current one.
  unsigned Attempt() const { return attempt_; }

  asio::io_context io_;

 private:
  enum class Phase { kClosed, kOpening, kOpen, kWaiting };

  void Open() {
    phase_ = Phase::kOpening;
    ++attempt_;
    StartOpen();
  }

  void Read() {
    StartRead(chunk_, [this, attempt = attempt_](const std::error_code& error, std::size_t n) {
      if (attempt != attempt_ || phase_ != Phase::kOpen) return;
      if (n > 0) {
        bytes_->insert(bytes_->end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(n));
        if (!frames_.SawWholeFrame()) frames_.Feed(chunk_.data(), n);
      }
      if (error) {
        Lose(error);
        return;
      }
      Read();
    });
  }

  void Lose(const std::error_code& error) {
    CloseStream();
    // Only a connection that proved itself starts the delays from 1 s again.
    if (frames_.SawWholeFrame() || Clock::now() - opened_at_ >= kProvenAfter) delay_.Reset();
    const auto delay = delay_.Next();
    const bool closed = error == asio::error::eof;
    events_->push_back(Event(Kind::kLost, LostState(error), closed ? std::error_code() : error, delay));
    Wait(delay);
  }

  void Wait(std::chrono::seconds delay) {
    phase_ = Phase::kWaiting;
    ++attempt_;
    retry_.expires_after(delay);
    retry_.async_wait([this, attempt = attempt_](const std::error_code& error) {
      if (error || attempt != attempt_) return;
      Open();
    });
  }

  asio::steady_timer retry_{io_};
  Chunk chunk_{};
  Phase phase_ = Phase::kClosed;
  unsigned attempt_ = 0;
  RetryDelay delay_;
  FrameWatch frames_;
  Clock::time_point opened_at_{};
  std::atomic<bool> interrupted_{false};
  // The caller's, during Poll: where handlers put what they bring.
  std::vector<std::uint8_t>* bytes_ = nullptr;
  std::vector<SourceEvent>* events_ = nullptr;
};

class TcpSource final : public ReconnectingSource {
 public:
  explicit TcpSource(TcpAddress address) : address_(std::move(address)) {}

 private:
  void StartOpen() override {
    timed_out_ = false;
    resolver_.async_resolve(
        address_.host, Digits(address_.port),
        [this, attempt = Attempt()](const std::error_code& error,
                                    const asio::ip::tcp::resolver::results_type& found) {
          if (attempt != Attempt()) return;
          if (error) {
            OpenFailed("cannot resolve " + address_.host + ": " + Words(error), error);
            return;
          }
          Connect(found);
        });
  }

  void Connect(const asio::ip::tcp::resolver::results_type& found) {
    // A host that drops what is sent to it answers never: counted as a refusal in time.
    connect_limit_.expires_after(kConnectLimit);
    connect_limit_.async_wait([this, attempt = Attempt()](const std::error_code& error) {
      if (error || attempt != Attempt()) return;
      timed_out_ = true;
      std::error_code ignored;
      socket_.close(ignored);
    });
    asio::async_connect(socket_, found,
                        [this, attempt = Attempt()](const std::error_code& error,
                                                    const asio::ip::tcp::endpoint&) {
                          if (attempt != Attempt()) return;
                          connect_limit_.cancel();
                          if (timed_out_) {
                            OpenFailed("no answer within " + Digits(kConnectLimit.count()) + " s",
                                       std::make_error_code(std::errc::timed_out));
                            return;
                          }
                          if (error) {
                            OpenFailed(Words(error), error);
                            return;
                          }
                          // A TNC that vanishes without closing is noticed, in time.
                          std::error_code ignored;
                          socket_.set_option(asio::socket_base::keep_alive(true), ignored);
                          Opened("connected");
                        });
  }

  void StartRead(Chunk& chunk, ReadDone done) override {
    socket_.async_read_some(asio::buffer(chunk), std::move(done));
  }
  void CloseStream() override {
    std::error_code ignored;
    socket_.close(ignored);
  }
  std::string LostState(const std::error_code& error) const override {
    return error == asio::error::eof ? "connection closed by the other side"
                                     : "connection lost: " + Words(error);
  }

  TcpAddress address_;
  asio::ip::tcp::resolver resolver_{io_};
  asio::ip::tcp::socket socket_{io_};
  asio::steady_timer connect_limit_{io_};
  bool timed_out_ = false;
};

// 8 data bits, no parity, one stop bit, no flow control, at the baud rate.
void SetUp(asio::serial_port& port, int baud, std::error_code& error) {
  using Base = asio::serial_port_base;
  if (!error) port.set_option(Base::baud_rate(static_cast<unsigned>(baud)), error);
  if (!error) port.set_option(Base::character_size(8), error);
  if (!error) port.set_option(Base::parity(Base::parity::none), error);
  if (!error) port.set_option(Base::stop_bits(Base::stop_bits::one), error);
  if (!error) port.set_option(Base::flow_control(Base::flow_control::none), error);
}

std::string SerialState(const std::error_code& error) {
  return error == asio::error::eof ? "serial error: the line was closed"
                                   : "serial error: " + Words(error);
}

class SerialSource final : public ReconnectingSource {
 public:
  explicit SerialSource(SerialLine address) : address_(std::move(address)) {}

 private:
  void StartOpen() override {
    std::error_code error;
    port_.open(address_.device, error);
    SetUp(port_, address_.baud, error);
    if (Standard(error) == std::errc::no_such_file_or_directory) {
      // A TNC not plugged in yet.
      OpenFailed("waiting for the device " + address_.device, error);
    } else if (error) {
      OpenFailed(SerialState(error), error);
    } else {
      Opened("open");
    }
  }
  void StartRead(Chunk& chunk, ReadDone done) override {
    port_.async_read_some(asio::buffer(chunk), std::move(done));
  }
  void CloseStream() override {
    std::error_code ignored;
    port_.close(ignored);
  }
  std::string LostState(const std::error_code& error) const override { return SerialState(error); }

  SerialLine address_;
  asio::serial_port port_{io_};
};

// The system's settings of a serial line, as Asio keeps them (termios, or Windows' DCB).
template <typename Store>
struct LineSettingsOf;
template <typename Result, typename Option, typename Settings>
struct LineSettingsOf<Result (Option::*)(Settings&, std::error_code&) const> {
  using type = Settings;
};
using LineSettings = LineSettingsOf<decltype(&asio::serial_port_base::baud_rate::store)>::type;

}  // namespace

bool SerialRateSupported(int baud) {
  if (baud < 1) return false;
  LineSettings settings{};
  std::error_code error;
  asio::serial_port_base::baud_rate(static_cast<unsigned>(baud)).store(settings, error);
  return !error;
}

std::string LiveSourceProblem(const LiveSourceAddress& address) {
  if (const auto* serial = std::get_if<SerialLine>(&address)) {
    if (!SerialRateSupported(serial->baud)) {
      return serial->device + ": " + Digits(serial->baud) + " baud is not a rate this system can set";
    }
    std::error_code error;
    if (!std::filesystem::exists(serial->device, error)) return "";
    asio::io_context io;
    asio::serial_port port(io);
    port.open(serial->device, error);
    SetUp(port, serial->baud, error);
    if (Standard(error) == std::errc::inappropriate_io_control_operation) {
      return serial->device + ": not a terminal";
    }
    if (Standard(error) == std::errc::invalid_argument) {
      return serial->device + ": the line cannot take " + Digits(serial->baud) + " baud";
    }
    if (error) return serial->device + ": " + Words(error);
    return "";
  }
  if (const auto* followed = std::get_if<FollowedPath>(&address)) {
    std::error_code error;
    const auto status = std::filesystem::status(followed->log, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      return followed->log.string() + ": not a regular file";
    }
  }
  return "";
}

std::unique_ptr<LiveSource> MakeTcpSource(const TcpAddress& address) {
  return std::make_unique<TcpSource>(address);
}
std::unique_ptr<LiveSource> MakeSerialSource(const SerialLine& address) {
  return std::make_unique<SerialSource>(address);
}

}  // namespace oribi2
