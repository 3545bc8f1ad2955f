// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "decoding/decoder.h"
#include "decoding/kiss_stream.h"
#include "decoding/record_origins.h"
#include "live/capture_log.h"

namespace oribi2 {

// Something a live session did that a front end shows.
struct LiveEvent {
  enum class Kind {
    kBeacon,          // a beacon became record `record`
    kFrameCut,        // the stream ended inside a frame: that frame makes no record
    kCaptureFailing,  // the capture `file` cannot be written (`error`); `held_bytes` wait
    kCaptureWritten,  // the capture `file` holds every byte again
    kRescued,         // `held_bytes` received bytes in all went to the rescue capture `file`
  };
  Kind kind;
  std::int64_t record = 0;
  std::filesystem::path file;
  std::error_code error;
  std::size_t held_bytes = 0;
};

// Receives a live KISS stream into the records of a batch, fed by a front end as bytes arrive
// (from any thread's socket or serial port, one call at a time). With a capture folder, every
// byte is captured: each frame as received, preceded by its reception stamp, and the records
// are decoded from exactly those bytes, so that the capture opened later gives the same
// records with the same times. Without one (a followed log), the bytes are decoded as they are.
class LiveSession {
 public:
  struct Options {
    std::string source_name;  // names the capture: "localhost-8001"
    std::optional<std::filesystem::path> capture_folder;
    std::filesystem::path followed_log;  // without a capture: where the records come from
    // Where bytes the capture cannot take are rescued; none given: RescueFolders(kProgramFolder).
    std::optional<std::vector<std::filesystem::path>> rescue_folders;
    std::size_t rescue_limit = CaptureLog::kRescueLimit;
  };
  // The program's folder among the user's state folders.
  static constexpr std::string_view kProgramFolder = "oribi2";

  // Records are appended to `decoder`'s store; `origins`, when given, notes where each came
  // from. Both must outlive the session. The session starts at once: the capture is created.
  LiveSession(Decoder& decoder, RecordOrigins* origins, Options options);

  // The bytes that arrived, in order.
  void Receive(std::span<const std::uint8_t> bytes);
  // The stream ended (connection lost, log replaced): a frame in progress makes no record.
  void EndStream();
  // Call a few times a second: writes the capture to disk and retries held bytes.
  void Tick(CaptureLog::Clock::time_point now = CaptureLog::Clock::now());
  // Ends the session: the capture is written, forced to disk and closed.
  void Stop();

  // Events since the last call, oldest first.
  std::vector<LiveEvent> TakeEvents() { return std::exchange(events_, {}); }

  // The capture, or the followed log: the file the records' outputs are named after.
  std::filesystem::path RecordsFile() const;
  const CaptureLog* Capture() const { return capture_.get(); }
  std::int64_t Beacons() const { return beacons_; }
  // Frames received, reception stamps not counted.
  std::int64_t Frames() const;

 private:
  void Decode(std::span<const std::uint8_t> bytes, std::span<const std::size_t> pair_starts = {});
  void NoteCaptureState();

  Decoder& decoder_;
  RecordOrigins* origins_;
  Options options_;
  KissStream stream_;
  std::unique_ptr<CaptureLog> capture_;
  std::vector<std::uint8_t> captured_;
  std::vector<std::size_t> pair_starts_;
  std::int64_t rescued_reported_ = 0;
  std::vector<LiveEvent> events_;
  std::int64_t beacons_ = 0;
  bool capture_failing_ = false;
  CaptureLog::Clock::time_point last_failure_report_{};
};

}  // namespace oribi2
