// SPDX-License-Identifier: GPL-3.0-or-later
// Live reception in the window over loopback TCP (a server thread, the window's receiver):
//   latency from a frame's last byte written by the server to its values in the panel, at 10
//   beacons/s;
//   a burst of 5,000 beacons/s for 10 s: frames lost (the capture must hold exactly those
//   sent), the longest stall of the window's event loop, and the memory it took.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "decoding/channel_values.h"
#include "loggen/log_generator.h"
#include "batch/log_decoder.h"
#include "ui/common/fitted_text.h"
#include "ui/live/live_receiver.h"
#include "ui/window/main_window.h"
#include "ui/common/qt_paths.h"
#include "ui/window/window_commands.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::vector<std::uint8_t> KissBeacon(std::uint32_t n) {
  oribi2::loggen::BeaconFields fields;
  fields.tickcount_hi = n;
  std::vector<std::uint8_t> out;
  oribi2::loggen::AppendKissFrame(out, oribi2::loggen::BeaconFrame(fields));
  return out;
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  const std::string prefix = std::string(key) + ":";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return 0;
}

class Server {
 public:
  Server() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(listener_, 1);
  }
  ~Server() { close(listener_); }
  std::uint16_t Port() const { return port_; }
  int Accept() { return accept(listener_, nullptr, nullptr); }

 private:
  int listener_;
  std::uint16_t port_;
};

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The window over its own decoder, receiving from the server into a folder of its own.
struct Window {
  oribi2::LogDecoder decoder;
  std::unique_ptr<oribi2::ui::MainWindow> window;
  QTemporaryDir folder;

  Window() {
    window = std::make_unique<oribi2::ui::MainWindow>(decoder);
    window->show();
    QApplication::processEvents();
  }
  oribi2::ui::LiveReceiver& Live() { return window->Commands().Live(); }
  void Start(std::uint16_t port) {
    Live().Start({oribi2::TcpAddress{"127.0.0.1", port}, folder.path()});
  }
  QString Shown(int ch) const {
    return window->findChild<oribi2::ui::FittedLineEdit*>(QStringLiteral("ValueBox(%1)").arg(ch))
        ->text();
  }
  // Runs the window's events until `done` holds.
  template <typename Done>
  void RunUntil(Done done) {
    while (!done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
};

void Latency() {
  constexpr int kBeacons = 100;
  Server server;
  std::vector<std::atomic<std::int64_t>> sent(kBeacons + 1);
  std::atomic<bool> done{false};
  std::thread sender([&] {
    const int fd = server.Accept();
    std::this_thread::sleep_for(300ms);
    for (int i = 1; i <= kBeacons; ++i) {
      const auto frame = KissBeacon(static_cast<std::uint32_t>(i));
      // Taken before the write, which the panel may otherwise overtake.
      sent[static_cast<std::size_t>(i)] = Clock::now().time_since_epoch().count();
      WriteAll(fd, frame);
      std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(200ms);
    close(fd);
    done = true;
  });
  Window w;
  std::vector<Clock::duration> latency;
  int wrong = 0;
  std::int64_t shown = 0;
  QObject::connect(&w.Live(), &oribi2::ui::LiveReceiver::NewestShown, [&](std::int64_t n) {
    const auto now = Clock::now();
    if (w.Shown(0) != QString::number(n)) ++wrong;
    // Beacons that arrived together are shown together.
    for (std::int64_t k = shown + 1; k <= n; ++k) {
      latency.push_back(now - Clock::time_point(Clock::duration(sent[static_cast<std::size_t>(k)])));
    }
    shown = n;
  });
  w.Start(server.Port());
  w.RunUntil([&] { return done.load() && w.decoder.RecordCount() == kBeacons; });
  sender.join();
  w.Live().Stop();
  w.RunUntil([&] { return w.window->Commands().Worker().Idle(); });
  std::sort(latency.begin(), latency.end());
  std::printf("window latency, last byte on loopback to its values in the panel, %zu beacons at "
              "10/s: median %.3f ms, 99th %.3f ms, max %.3f ms; %d panels not showing the newest\n",
              latency.size(), Ms(latency[latency.size() / 2]),
              Ms(latency[latency.size() * 99 / 100]), Ms(latency.back()), wrong);
}

void Burst() {
  constexpr int kPerSecond = 5000;
  constexpr int kSeconds = 10;
  constexpr int kTotal = kPerSecond * kSeconds;
  Server server;
  std::atomic<bool> done{false};
  std::thread sender([&] {
    const int fd = server.Accept();
    std::this_thread::sleep_for(300ms);
    const auto start = Clock::now();
    // 50 frames every 10 ms.
    for (int tick = 0; tick < kTotal / 50; ++tick) {
      std::vector<std::uint8_t> chunk;
      for (int k = 1; k <= 50; ++k) {
        const auto f = KissBeacon(static_cast<std::uint32_t>(tick * 50 + k));
        chunk.insert(chunk.end(), f.begin(), f.end());
      }
      WriteAll(fd, chunk);
      std::this_thread::sleep_until(start + (tick + 1) * 10ms);
    }
    done = true;
    // Held open: the session ends with Stop, as the operator ends it.
    std::this_thread::sleep_for(1s);
    close(fd);
  });
  Window w;
  const long rss_before = StatusKb("VmRSS");
  // The event loop's heartbeat: the longest time between two beats beyond their interval.
  constexpr int kBeatMs = 5;
  QElapsedTimer beat_clock;
  qint64 last_beat = -1;
  qint64 longest_gap = 0;
  QTimer beat;
  beat.setTimerType(Qt::PreciseTimer);
  beat.setInterval(kBeatMs);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const qint64 now = beat_clock.nsecsElapsed();
    if (last_beat >= 0) longest_gap = std::max(longest_gap, now - last_beat);
    last_beat = now;
  });
  w.Start(server.Port());
  beat_clock.start();
  beat.start();
  const auto t0 = Clock::now();
  w.RunUntil([&] { return done.load() && w.decoder.RecordCount() == kTotal; });
  const auto took = Clock::now() - t0;
  // The chart's last redraw.
  QElapsedTimer settle;
  settle.start();
  w.RunUntil([&] { return settle.elapsed() > 300; });
  beat.stop();
  const long rss_after = StatusKb("VmRSS");
  const std::filesystem::path capture = w.Live().RecordsFile();
  const auto stop_start = Clock::now();
  w.Live().Stop();
  // The session ends on the worker; the window shows how once it has.
  w.RunUntil([&] { return w.window->Commands().Worker().Idle(); });
  const auto stop_took = Clock::now() - stop_start;
  sender.join();

  // The capture holds exactly the frames sent, in order.
  oribi2::LogDecoder reread;
  reread.WriteTables(false);
  reread.StartBatch();
  reread.DecodeLogFile(capture);
  int wrong = 0;
  for (std::int64_t i = 1; i <= reread.RecordCount(); ++i) {
    if (ChannelValue(reread.Records(i), 0) != static_cast<double>(i)) ++wrong;
  }
  std::printf("window burst, %d beacons/s for %d s: %lld records live, %lld in the capture, %d "
              "out of place, %d lost; longest stall of the event loop %.1f ms (beat every %d ms); "
              "%.1f s; memory +%ld kB (%.0f bytes per record); Stop with the table %.0f ms\n",
              kPerSecond, kSeconds, static_cast<long long>(w.decoder.RecordCount()),
              static_cast<long long>(reread.RecordCount()), wrong,
              kTotal - static_cast<int>(reread.RecordCount()),
              static_cast<double>(longest_gap) / 1e6 - kBeatMs, kBeatMs,
              std::chrono::duration<double>(took).count(), rss_after - rss_before,
              1024.0 * static_cast<double>(rss_after - rss_before) / kTotal, Ms(stop_took));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Settings of its own, never the user's.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QCoreApplication::setOrganizationName(QStringLiteral("oribi2-bench"));
  Latency();
  Burst();
  return 0;
}
