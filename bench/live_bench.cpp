// SPDX-License-Identifier: GPL-3.0-or-later
// Live reception over loopback TCP, core side (source, session, capture, records):
//   latency from a frame's last byte written by the server to its record, at 10 beacons/s;
//   a burst of 5,000 beacons/s for 10 s: frames lost (must be none), the longest time the
//   receiving loop was away, and the memory it took.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "decoding/channel_values.h"
#include "loggen/log_generator.h"
#include "live/live_session.h"
#include "live/live_source.h"
#include "batch/batch.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Beacon `n` carries n in tickcount_hi, which the burst check reads back as channel 0 of record n.
std::vector<std::uint8_t> KissBeacon(std::uint32_t n) {
  oribi2::loggen::BeaconFields fields;
  fields.tickcount_hi = n;
  std::vector<std::uint8_t> out;
  oribi2::loggen::AppendKissFrame(out, oribi2::loggen::BeaconFrame(fields));
  return out;
}

// VmHWM is the process's peak resident size in kB; std::stol skips the blanks after the colon and
// stops at " kB". Gives 0 if the line is not found.
long PeakRssKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// A zeroed sin_port lets the kernel pick a free loopback port, which getsockname then reads back;
// the backlog of 1 suits the single receiver.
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
  // Blocks until the receiver connects; the caller owns and closes the returned descriptor.
  int Accept() { return accept(listener_, nullptr, nullptr); }

 private:
  int listener_;
  std::uint16_t port_;
};

// Loops over partial writes; a blocking socket thus slows the sender to the pace of the reader,
// and an error or a zero-byte write returns false.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

struct Receiver {
  oribi2::Batch decoder;
  fs::path folder;
  std::unique_ptr<oribi2::LiveSession> session;
  std::unique_ptr<oribi2::LiveSource> source;
  Clock::duration longest_away{};

  explicit Receiver(std::uint16_t port) {
    // The process id in the name keeps parallel runs from sharing a capture folder.
    folder = fs::temp_directory_path() / ("oribi2-live-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    decoder.StartBatch();
    session = std::make_unique<oribi2::LiveSession>(
        decoder.LiveDecoder(), nullptr,
        oribi2::LiveSession::Options{"bench", folder, {}, {}, oribi2::CaptureLog::kRescueLimit});
    source = oribi2::MakeTcpSource({"127.0.0.1", port});
  }
  ~Receiver() { fs::remove_all(folder); }

  // Receives until the server hangs up; `on_record(n)` for every beacon, as it becomes one.
  template <typename OnRecord>
  void Run(OnRecord on_record) {
    std::vector<std::uint8_t> bytes;
    std::vector<oribi2::SourceEvent> events;
    bool connected = false;
    // Each round waits up to 100 ms for bytes and events, feeds the bytes to the session, then
    // Tick and the session's events; it ends only when the stream ends after a connection was
    // seen.
    for (;;) {
      bytes.clear();
      events.clear();
      source->Poll(100ms, bytes, events);
      // Taken after Poll, so the wait itself is left out of the busy time.
      const auto t0 = Clock::now();
      session->Receive(bytes);
      bool lost = false;
      for (const auto& e : events) {
        if (e.kind == oribi2::SourceEvent::Kind::kConnected) connected = true;
        if (e.EndsStream()) {
          session->EndStream();
          // An end of stream before any connection does not stop the loop.
          lost = connected;
        }
      }
      session->Tick();
      for (const auto& e : session->TakeEvents()) {
        if (e.kind == oribi2::LiveEvent::Kind::kBeacon) on_record(e.record);
      }
      // The decoding, capture and bookkeeping of what one wait brought.
      const auto busy = Clock::now() - t0;
      // Only rounds that brought bytes count, so idle timeouts do not lower or raise the figure.
      if (!bytes.empty()) longest_away = std::max(longest_away, busy);
      if (lost) break;
    }
    session->Stop();
  }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Latency() {
  constexpr int kBeacons = 100;
  Server server;
  // Indexed by beacon number 1 to kBeacons, slot 0 unused; record n is looked up as beacon n,
  // which holds since each beacon makes one record in order.
  std::vector<Clock::time_point> sent(kBeacons + 1);
  std::vector<Clock::duration> latency;
  std::thread sender([&] {
    const int fd = server.Accept();
    // Accept returns once the receiver connects; the pause lets it settle before the first beacon.
    std::this_thread::sleep_for(200ms);
    for (int i = 1; i <= kBeacons; ++i) {
      const auto frame = KissBeacon(static_cast<std::uint32_t>(i));
      // Taken before the write, which the record may otherwise overtake.
      sent[static_cast<std::size_t>(i)] = Clock::now();
      WriteAll(fd, frame);
      std::this_thread::sleep_for(100ms);
    }
    close(fd);
  });
  Receiver rx(server.Port());
  rx.Run([&](std::int64_t n) { latency.push_back(Clock::now() - sent[static_cast<std::size_t>(n)]); });
  sender.join();
  // Sorted for the percentiles: with 100 latencies the median is index 50 and the 99th is index
  // 99, the same as the maximum.
  std::sort(latency.begin(), latency.end());
  std::printf("latency, last byte on loopback to record, %zu beacons at 10/s: median %.3f ms, "
              "99th %.3f ms, max %.3f ms\n",
              latency.size(), Ms(latency[latency.size() / 2]),
              Ms(latency[latency.size() * 99 / 100]), Ms(latency.back()));
}

void Burst() {
  constexpr int kPerSecond = 5000;
  constexpr int kSeconds = 10;
  constexpr int kTotal = kPerSecond * kSeconds;
  Server server;
  std::thread sender([&] {
    const int fd = server.Accept();
    std::this_thread::sleep_for(200ms);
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
    close(fd);
  });
  // Read before the receiver is made, so the rise of the peak covers the receiver and all it took
  // in.
  const long rss_before = PeakRssKb();
  Receiver rx(server.Port());
  std::int64_t records = 0;
  const auto t0 = Clock::now();
  rx.Run([&](std::int64_t) { ++records; });
  const auto took = Clock::now() - t0;
  sender.join();
  const long rss_after = PeakRssKb();

  // The capture holds exactly the frames sent, in order.
  oribi2::Batch reread;
  // A second Batch with its table writing switched off, reading back the capture of the live
  // session.
  reread.WriteTables(false);
  reread.StartBatch();
  reread.DecodeLogFile(rx.session->RecordsFile());
  int wrong = 0;
  for (std::int64_t i = 1; i <= reread.RecordCount(); ++i) {
    // Record i must carry beacon i in channel 0; any other value counts as out of place.
    if (ChannelValue(reread.Records(i), 0) != static_cast<double>(i)) ++wrong;
  }
  // Lost is 50,000 minus the records in the capture; bytes per record are the kB rise times 1024
  // over 50,000.
  std::printf("burst, %d beacons/s for %d s: %lld records live, %lld in the capture, %d out of "
              "place, %d lost; longest round of the receiving loop %.3f ms; %.1f s; peak memory "
              "+%ld kB (%.0f bytes per record)\n",
              kPerSecond, kSeconds, static_cast<long long>(records),
              static_cast<long long>(reread.RecordCount()), wrong,
              kTotal - static_cast<int>(reread.RecordCount()), Ms(rx.longest_away),
              std::chrono::duration<double>(took).count(), rss_after - rss_before,
              1024.0 * static_cast<double>(rss_after - rss_before) / kTotal);
}

}  // namespace

int main() {
  // Each measurement uses its own server, port and receiver, one after the other.
  Latency();
  Burst();
  return 0;
}
