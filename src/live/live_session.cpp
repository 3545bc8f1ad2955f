// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/live_session.h"

#include <utility>

#include "decoding/kiss_reader.h"
#include "platform/state_folder.h"

namespace oribi2 {

namespace {
// While the capture fails, the front end is reminded this often that bytes wait in memory.
constexpr std::chrono::seconds kFailureReminder{10};
}  // namespace

// The decoder's stream is started before the capture is made, so the capture's name carries the
// start time read from the decoder's own time source.
LiveSession::LiveSession(Decoder& decoder, RecordOrigins* origins, Options options)
    : decoder_(decoder), origins_(origins), options_(std::move(options)), stream_(decoder) {
  decoder_.StartStream();
  if (options_.capture_folder) {
    CaptureLog::Rescue rescue;
    // An empty list given here leaves the capture with no rescue folder; only a missing list falls
    // back to the state folders.
    rescue.folders = options_.rescue_folders ? *options_.rescue_folders
                                             : RescueFolders(kProgramFolder);
    rescue.limit = options_.rescue_limit;
    capture_ = std::make_unique<CaptureLog>(*options_.capture_folder, options_.source_name,
                                            decoder_.Time().Now(), std::move(rescue));
  }
  if (origins_ != nullptr) origins_->StartLog(RecordsFile());
  // A capture that could not be created is reported at once, before any byte arrives.
  NoteCaptureState();
}

std::filesystem::path LiveSession::RecordsFile() const {
  return capture_ ? capture_->Path() : options_.followed_log;
}

std::int64_t LiveSession::Frames() const {
  const AcceptanceCounts& c = decoder_.Counts();
  return c.frames_read - c.rejected_command9;
}

void LiveSession::Decode(std::span<const std::uint8_t> bytes,
                         std::span<const std::size_t> pair_starts) {
  if (capture_) capture_->Write(bytes, pair_starts);
  // `appended` is false for a frame that made no record; only appended beacons are counted and
  // noted.
  stream_.Feed(bytes, [&](bool appended) {
    if (!appended) return;
    ++beacons_;
    const KissReader& reader = decoder_.Reader();
    if (origins_ != nullptr) origins_->Add(reader.FrameStart(), BeaconHash(reader.FrameBuffer()));
    events_.push_back({LiveEvent::Kind::kBeacon, decoder_.RecordCount(), {}, {}, 0});
  });
  NoteCaptureState();
}

void LiveSession::Receive(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (!capture_) {
    Decode(bytes);
    return;
  }
  // Each frame's reception stamp goes right before its first byte; the frames of one piece
  // arrived together.
  captured_.clear();
  pair_starts_.clear();
  // A piece may begin inside a frame begun in an earlier piece; those bytes get no stamp, as their
  // frame already has one.
  bool between_frames = !stream_.InFrame();
  std::optional<TimePoint> now;
  const std::uint8_t* run = bytes.data();
  for (const std::uint8_t* p = bytes.data(); p != bytes.data() + bytes.size(); ++p) {
    // A stamp goes before the first non-FEND byte after a FEND: for C0 00 41 C0 C0 00 42 received
    // between frames, stamps go before input offsets 1 and 5, and pair_starts_ holds each stamp's
    // offset in captured_.
    if (*p == kFend) {
      between_frames = true;
    } else if (between_frames) {
      between_frames = false;
      captured_.insert(captured_.end(), run, p);
      run = p;
      // One time is read per piece and shared by all its frames.
      if (!now) now = decoder_.Time().Now();
      pair_starts_.push_back(captured_.size());
      AppendReceptionStamp(captured_, *now);
    }
  }
  // The bytes after the last stamp, or the whole piece when no frame began in it.
  captured_.insert(captured_.end(), run, bytes.data() + bytes.size());
  Decode(captured_, pair_starts_);
}

void LiveSession::EndStream() {
  // Between frames there is nothing to spoil, so nothing is added to the capture.
  if (!stream_.InFrame()) return;
  // An escape right before a FEND spoils the frame, in the capture as well when it is read.
  static constexpr std::uint8_t kSpoil[] = {kFesc, kFend};
  // Sent through Decode, the spoil reaches the capture too, with no pair start.
  Decode(kSpoil);
  events_.push_back({LiveEvent::Kind::kFrameCut, 0, RecordsFile(), {}, 0});
}

void LiveSession::NoteCaptureState() {
  if (!capture_) return;
  // BytesRescued only grows once a rescue file took bytes, so RescuePath is set whenever this
  // differs.
  if (capture_->BytesRescued() != rescued_reported_) {
    rescued_reported_ = capture_->BytesRescued();
    events_.push_back({LiveEvent::Kind::kRescued, 0, *capture_->RescuePath(), {},
                       static_cast<std::size_t>(rescued_reported_)});
  }
  const bool failing = capture_->Error() || capture_->HeldBytes() > 0;
  const auto now = CaptureLog::Clock::now();
  // The first failure is reported at once, later ones at most every kFailureReminder; recovery is
  // reported once.
  if (failing && (!capture_failing_ || now - last_failure_report_ >= kFailureReminder)) {
    last_failure_report_ = now;
    events_.push_back({LiveEvent::Kind::kCaptureFailing, 0, capture_->Path(), capture_->Error(),
                       capture_->HeldBytes()});
  } else if (!failing && capture_failing_) {
    events_.push_back({LiveEvent::Kind::kCaptureWritten, 0, capture_->Path(), {}, 0});
  }
  capture_failing_ = failing;
}

void LiveSession::Tick(CaptureLog::Clock::time_point now) {
  if (!capture_) return;
  capture_->Tick(now);
  NoteCaptureState();
}

void LiveSession::Stop() {
  if (!capture_) return;
  capture_->Close();
  NoteCaptureState();
}

}  // namespace oribi2
