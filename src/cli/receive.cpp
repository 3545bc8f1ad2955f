// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/receive.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <optional>
#include <ostream>

#include "cli/exit_status.h"
#include "cli/frame_lister.h"
#include "cli/tool_message.h"
#include "decoding/channel_table.h"
#include "decoding/channel_values.h"
#include "decoding/utc_text.h"
#include "exports/display_text.h"
#include "exports/frame_listing.h"
#include "exports/number_text.h"
#include "live/live_session.h"
#include "live/live_source.h"
#include "platform/stop_signals.h"
#include "batch/batch.h"

namespace oribi2 {

std::string ReceiveUsageProblem(const ReceiveOptions& options) {
  std::string problem;
  // ParseLiveSource puts its problem into `problem`; each later check runs only while `problem` is
  // still empty, so the first problem found is the one reported.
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
  // The parse problem is not looked at again here; `options` are expected to have passed
  // ReceiveUsageProblem already.
  const LiveSourceAddress address = ParseLiveSource(options.source, problem);
  // A line or a file that can never serve is refused before the session starts.
  if (const std::string unusable = LiveSourceProblem(address); !unusable.empty()) {
    ToolMessage(err) << EscapeControls(unusable) << "\n";
    return kExitUsage;
  }
  if (IsCaptured(address)) {
    std::error_code ec;
    // The capture folder is present here because ReceiveUsageProblem requires it for a captured
    // source; ec tells a failed check apart from a path that exists but is not a folder.
    if (!std::filesystem::is_directory(*options.capture_dir, ec)) {
      ToolMessage(err) << Name(*options.capture_dir)
          << ": capture folder: " << (ec ? ec.message() : "not a folder") << "\n";
      return kExitFailed;
    }
  }
  char separator = options.separator;
  if (separator == 0) separator = SystemDecimalSeparator().separator;
  const std::string source_text = EscapeControls(options.source);

  Batch batch(time);
  batch.SetDecimalSeparator(separator);
  // Record origins are kept only when an analysis export was asked for.
  batch.KeepRecordOrigins(options.export_file.has_value());
  LiveSession::Options session_options;
  session_options.source_name = SourceName(address);
  if (IsCaptured(address)) {
    session_options.capture_folder = *options.capture_dir;
  } else {
    session_options.followed_log = std::get<FollowedPath>(address).log;
  }

  int status = kExitOk;
  // Turns session events into lines: beacons to `out`, cut frames and capture states to `err`.
  auto show = [&](const std::vector<LiveEvent>& events) {
    for (const LiveEvent& e : events) {
      switch (e.kind) {
        case LiveEvent::Kind::kBeacon: {
          const TelemetryRecord& r = batch.Records(e.record);
          // With --frames, the beacon's frame has already gone out through the frame lister.
          if (options.frames) break;  // listed among the frames
          if (options.jsonl) {
            std::string line;
            AppendBeaconJsonLine(line, r, e.record);
            // Flushed per line, so a program reading standard output sees each beacon as it
            // arrives.
            out << line << std::flush;
            break;
          }
          out << "record " << e.record << ": " << UtcText(r.time.Millis(), UtcForm::kReadable) << ", battery "
              << DisplayText(channel::kBatteryVoltage, ChannelValue(r, channel::kBatteryVoltage), separator) << " "
              << Channel(channel::kBatteryVoltage).unit << std::endl;
          break;
        }
        case LiveEvent::Kind::kFrameCut:
          ToolMessage(err) << source_text << ": a frame was cut off; it makes no record"
              << std::endl;
          break;
        case LiveEvent::Kind::kCaptureFailing:
          ToolMessage(err) << Name(e.file) << ": capture not written: "
              << (e.error ? e.error.message() : "") << "; " << e.held_bytes
              << " bytes kept in memory until it can be" << std::endl;
          break;
        case LiveEvent::Kind::kCaptureWritten:
          ToolMessage(err) << Name(e.file) << ": capture written again" << std::endl;
          break;
        case LiveEvent::Kind::kRescued:
          ToolMessage(err) << RescueMessage(e.file, static_cast<std::int64_t>(e.held_bytes))
                           << std::endl;
          break;
      }
    }
  };

  std::optional<ToolSharing> sharing;
  if (options.share.Asked()) {
    sharing.emplace(options.share, out, err);
    batch.SetBeaconListener(sharing->Listener());
  }
  // Standard output holds the lines of beacons or frames alone when another program reads them.
  std::ostream& summary = options.frames || options.jsonl ? err : out;
  std::optional<FrameLister> lister;
  if (options.frames) {
    // Each frame line is flushed at once because the session is live.
    lister.emplace(out, options.jsonl, /*flush_each_line=*/true);
    batch.SetFrameListener(&*lister);
  }
  const std::unique_ptr<LiveSource> source = MakeLiveSource(address);
  LiveSession& session = batch.StartSession(session_options);
  const std::filesystem::path records_file = session.RecordsFile();
  if (lister) {
    const std::u8string name = records_file.u8string();
    // The log is named by the records file's path as UTF-8 bytes.
    lister->StartLog(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
  }
  ToolMessage(err) << "receiving from " << source_text;
  if (IsCaptured(address)) err << ", capturing to " << Name(records_file);
  err << std::endl;
  if (const auto* followed = std::get_if<FollowedPath>(&address)) {
    std::error_code ec;
    if (!std::filesystem::exists(followed->log, ec)) {
      ToolMessage(err) << source_text << ": no such file yet; waiting for "
          << Name(followed->log) << " to appear" << std::endl;
    }
  }
  // Events raised while the session started are shown before the first poll.
  show(session.TakeEvents());
  const StopSignals signals;
  {
    std::vector<std::uint8_t> bytes;
    std::vector<SourceEvent> events;
    while (!signals.Asked()) {
      bytes.clear();
      events.clear();
      // Each pass gives Poll a 200 ms timeout, then passes whatever bytes arrived, possibly none,
      // to the session.
      source->Poll(std::chrono::milliseconds(200), bytes, events);
      session.Receive(bytes);
      for (const SourceEvent& e : events) {
        // The session is told that the stream ended before the event is described to the user.
        if (e.EndsStream()) session.EndStream();
        ToolMessage(err) << source_text << ": " << DescribeSourceEvent(e) << std::endl;
      }
      // Tick runs on every pass, even when no bytes came.
      session.Tick();
      show(session.TakeEvents());
      if (sharing) sharing->ShowProgress();
    }
  }
  // A table is printed only when neither --no-tables nor --frames was given.
  const SessionEnd end = batch.EndSession(!options.no_tables && !options.frames);
  show(end.events);
  // Failures are split by stage, so capture failures print before the summary line and write
  // failures after it.
  auto failures_at = [&](Stage stage) {
    std::vector<Failure> of_stage;
    for (const Failure& f : end.failures) {
      if (f.stage == stage) of_stage.push_back(f);
    }
    return of_stage;
  };
  PrintFailures(err, failures_at(Stage::kNotCaptured), "session", batch.RecordCount());
  if (end.nothing_received) ToolMessage(err) << "nothing received: no capture kept" << std::endl;
  summary << Name(end.file) << ": " << end.beacons << " records appended, " << end.frames
      << " frames received, " << end.rejected << " rejected" << std::endl;
  PrintFailures(err, failures_at(Stage::kNotWritten), "session", batch.RecordCount());
  // The capture lacks what the rescue holds.
  if (!end.failures.empty() || end.rescue) status = kExitFailed;

  OutputRequest request;
  // The outputs are named after the session's file.
  request.named_after = end.file;
  request.mag = options.mag;
  request.report = options.report;
  if (options.export_file) request.analysis_file = *options.export_file;
  const OutputReport outputs = batch.WriteOutputs(request);
  PrintFailures(err, outputs.failures, "session", batch.RecordCount());
  if (!outputs.failures.empty()) status = kExitFailed;
  if (sharing) {
    // The listener is detached before Finish stops the servers, so the batch no longer calls into
    // sharing.
    batch.SetBeaconListener(nullptr);
    if (sharing->Finish() != kExitOk) status = kExitFailed;
  }
  out.flush();
  err.flush();
  return status;
}

}  // namespace oribi2
