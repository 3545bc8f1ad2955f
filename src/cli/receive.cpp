// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/receive.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <csignal>
#include <optional>
#include <ostream>

#include "cli/batch_tool.h"
#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "exports/analysis_table.h"
#include "exports/display_text.h"
#include "exports/mag_table.h"
#include "exports/number_text.h"
#include "exports/telemetry_table.h"
#include "exports/tlm_report.h"
#include "live/live_session.h"
#include "live/live_source.h"
#include "batch/log_decoder.h"

namespace oribi2 {
namespace {

volatile std::sig_atomic_t g_stop = 0;
extern "C" void OnStopSignal(int signal_number) {
  g_stop = 1;
#ifdef _WIN32
  // The library set the signal back to its default before calling here.
  std::signal(signal_number, OnStopSignal);
#else
  (void)signal_number;
#endif
}

// SIGINT, SIGTERM, SIGHUP and SIGQUIT (on Windows SIGINT, SIGTERM and SIGBREAK) ask the
// session to end, for as long as the object lives: the last bytes are taken and every output is
// written. Once one has come, the session is ending, and any that comes again is ignored until
// the program has ended: a second Ctrl+C, or a signal sent to the whole group, does not cut the
// outputs short. A signal the tool was started with set to be ignored stays ignored.
class StopSignals {
 public:
  StopSignals() {
    g_stop = 0;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
#ifdef _WIN32
      old_[i] = std::signal(kSignals[i], OnStopSignal);
      if (old_[i] == SIG_IGN) std::signal(kSignals[i], SIG_IGN);
#else
      struct sigaction stop {};
      stop.sa_handler = OnStopSignal;
      sigemptyset(&stop.sa_mask);
      stop.sa_flags = 0;  // no restart: a waiting poll() returns at once
      sigaction(kSignals[i], nullptr, &old_[i]);
      if (old_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &stop, nullptr);
#endif
    }
  }
  ~StopSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
#ifdef _WIN32
      std::signal(kSignals[i], g_stop != 0 ? SIG_IGN : old_[i]);
#else
      if (g_stop != 0) {
        signal(kSignals[i], SIG_IGN);
      } else {
        sigaction(kSignals[i], &old_[i], nullptr);
      }
#endif
    }
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
#ifdef _WIN32
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGBREAK};
  std::array<void (*)(int), 3> old_{};
#else
  static constexpr std::array<int, 4> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  std::array<struct sigaction, 4> old_{};
#endif
};

std::string Name(const std::filesystem::path& path) { return EscapeControls(path.string()); }

// "2026-12-13 14:30:00.123 UTC"
std::string UtcText(std::int64_t millis) {
  const TimePoint t{std::chrono::milliseconds(millis)};
  const auto day = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss time(t - day);
  std::string s;
  auto put = [&](std::int64_t v, int width) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
    for (auto n = end - digits; n < width; ++n) s += '0';
    s.append(digits, end);
  };
  put(static_cast<int>(date.year()), 4);
  s += '-';
  put(static_cast<unsigned>(date.month()), 2);
  s += '-';
  put(static_cast<unsigned>(date.day()), 2);
  s += ' ';
  put(time.hours().count(), 2);
  s += ':';
  put(time.minutes().count(), 2);
  s += ':';
  put(time.seconds().count(), 2);
  s += '.';
  put(time.subseconds().count(), 3);
  return s + " UTC";
}

}  // namespace

std::string ReceiveUsageProblem(const ReceiveOptions& options) {
  std::string problem;
  const LiveSourceAddress address = ParseLiveSource(options.source, problem);
  if (problem.empty() && IsCaptured(address) && !options.capture_dir) {
    problem = "--capture-dir is needed: every byte from a TNC is captured";
  }
  if (problem.empty() && !IsCaptured(address) && options.capture_dir) {
    problem = "--capture-dir has no use with a followed log (file:), which is not captured";
  }
  return problem;
}

int RunReceive(const ReceiveOptions& options, std::ostream& out, std::ostream& err,
               TimeSource* time) {
  std::string problem;
  const LiveSourceAddress address = ParseLiveSource(options.source, problem);
  // A line or a file that can never serve is refused before the session starts.
  if (const std::string unusable = LiveSourceProblem(address); !unusable.empty()) {
    err << "oribi2-batch: " << EscapeControls(unusable) << "\n";
    return kExitUsage;
  }
  if (IsCaptured(address)) {
    std::error_code ec;
    if (!std::filesystem::is_directory(*options.capture_dir, ec)) {
      err << "oribi2-batch: " << Name(*options.capture_dir)
          << ": capture folder: " << (ec ? ec.message() : "not a folder") << "\n";
      return kExitFailed;
    }
  }
  char separator = options.separator;
  if (separator == 0) separator = SystemDecimalSeparator().separator;
  const std::string source_text = EscapeControls(options.source);

  LogDecoder decoder(time);
  decoder.SetDecimalSeparator(separator);
  decoder.KeepRecordOrigins(options.export_file.has_value());
  decoder.StartBatch();
  LiveSession::Options session_options;
  session_options.source_name = SourceName(address);
  if (IsCaptured(address)) {
    session_options.capture_folder = *options.capture_dir;
  } else {
    session_options.followed_log = std::get<FollowedPath>(address).log;
  }

  int status = kExitOk;
  auto show = [&](LiveSession& session) {
    for (const LiveEvent& e : session.TakeEvents()) {
      switch (e.kind) {
        case LiveEvent::Kind::kBeacon: {
          const TelemetryRecord& r = decoder.Records(e.record);
          out << "record " << e.record << ": " << UtcText(r.time.Millis()) << ", battery "
              << DisplayText(channel::kBatteryVoltage, ChannelValue(r, channel::kBatteryVoltage), separator) << " "
              << Channel(channel::kBatteryVoltage).unit << std::endl;
          break;
        }
        case LiveEvent::Kind::kFrameCut:
          err << "oribi2-batch: " << source_text << ": a frame was cut off; it makes no record"
              << std::endl;
          break;
        case LiveEvent::Kind::kCaptureFailing:
          err << "oribi2-batch: " << Name(e.file) << ": capture not written: "
              << (e.error ? e.error.message() : "") << "; " << e.held_bytes
              << " bytes kept in memory until it can be" << std::endl;
          break;
        case LiveEvent::Kind::kCaptureWritten:
          err << "oribi2-batch: " << Name(e.file) << ": capture written again" << std::endl;
          break;
      }
    }
  };

  const std::unique_ptr<LiveSource> source = MakeLiveSource(address);
  LiveSession session(decoder.LiveDecoder(), decoder.LiveOrigins(), session_options);
  const std::filesystem::path records_file = session.RecordsFile();
  err << "oribi2-batch: receiving from " << source_text;
  if (IsCaptured(address)) err << ", capturing to " << Name(records_file);
  err << std::endl;
  if (const auto* followed = std::get_if<FollowedPath>(&address)) {
    std::error_code ec;
    if (!std::filesystem::exists(followed->log, ec)) {
      err << "oribi2-batch: " << source_text << ": no such file yet; waiting for "
          << Name(followed->log) << " to appear" << std::endl;
    }
  }
  show(session);
  const StopSignals signals;
  {
    std::vector<std::uint8_t> bytes;
    std::vector<SourceEvent> events;
    while (g_stop == 0) {
      bytes.clear();
      events.clear();
      source->Poll(std::chrono::milliseconds(200), bytes, events);
      session.Receive(bytes);
      for (const SourceEvent& e : events) {
        if (e.EndsStream()) session.EndStream();
        err << "oribi2-batch: " << source_text << ": " << DescribeSourceEvent(e) << std::endl;
      }
      session.Tick();
      show(session);
    }
  }
  session.Stop();
  show(session);
  const std::filesystem::path file = session.RecordsFile();
  if (const CaptureLog* capture = session.Capture(); capture && capture->HeldBytes() > 0) {
    err << "oribi2-batch: " << Name(file) << ": " << capture->HeldBytes()
        << " received bytes could not be captured: " << capture->Error().message() << "\n";
    status = kExitFailed;
  }
  const AcceptanceCounts& c = decoder.Core().Counts();
  if (IsCaptured(address) && session.Capture()->BytesWritten() == 0 &&
      session.Capture()->HeldBytes() == 0) {
    err << "oribi2-batch: nothing received: no capture kept" << std::endl;
  }
  out << Name(file) << ": " << session.Beacons() << " records appended, " << session.Frames()
      << " frames received, " << c.Rejected() - c.rejected_command9 << " rejected" << std::endl;

  decoder.SetBatchLogs({file});
  auto written = [&](const WriteResult& result) {
    if (result.ok()) return;
    err << "oribi2-batch: " << Name(result.path) << ": not written: " << result.error.message()
        << "\n";
    status = kExitFailed;
  };
  const bool have_file = IsCaptured(address) ? session.Capture()->BytesWritten() > 0
                                          : std::filesystem::exists(file);
  if (!options.no_tables && have_file) {
    written(WriteTelemetryTable(file, decoder.Store(), decoder.RecordCount(), separator,
                                decoder.Logs()));
  }
  if (options.mag) {
    written(WriteMagTable(file, decoder.Store(), decoder.RecordCount(), decoder.Time(), separator,
                          decoder.Logs()));
  }
  if (options.report) {
    const std::int64_t n = *options.report;
    if (n > decoder.RecordCount()) {
      err << "oribi2-batch: no record " << n << ": the session has " << decoder.RecordCount()
          << " records\n";
      status = kExitFailed;
    } else {
      written(WriteTlmReport(file, RecordPanelRows(decoder.Records(n), separator), decoder.Logs()));
    }
  }
  if (options.export_file) {
    written(WriteAnalysisTable(*options.export_file, decoder.Store(), decoder.RecordCount(),
                               decoder.Origins(), false, decoder.Logs()));
  }
  out.flush();
  err.flush();
  return status;
}

}  // namespace oribi2
