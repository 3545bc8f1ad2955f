// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "decoding/acceptance.h"
#include "decoding/frame_verdict.h"
#include "decoding/kiss_reader.h"
#include "decoding/record_store.h"
#include "decoding/time_source.h"

namespace oribi2 {

// Told of each beacon as it becomes a record, with the frame as received (the AX.25 frame,
// without its KISS command byte) and the record's time. Called on the decoding thread, between
// frames: it must return at once.
class BeaconListener {
 public:
  virtual ~BeaconListener() = default;
  virtual void BeaconAppended(std::span<const std::uint8_t> frame, RecordTime time) = 0;
};

// Turns a stream of KISS bytes into the records of a batch: the KISS reader with its frame
// buffer, beacon acceptance, the record store and the last heading. Opening logs, writing
// outputs and deciding what a failure ends belong to the run layer above.
class Decoder {
 public:
  // `time` must outlive the decoder; null means the system clock in the C++ user locale.
  explicit Decoder(TimeSource* time = nullptr);

  // The current batch's store. Held by shared pointer, it outlives a new batch for as long as
  // a reader (another thread) holds it.
  const RecordStore& Store() const { return *store_; }
  std::shared_ptr<const RecordStore> SharedStore() const { return store_; }
  std::int64_t RecordCount() const { return store_->RecordCount(); }
  const TelemetryRecord& Records(std::int64_t i) const { return store_->Records(i); }
  // Starts a batch: a new store, RecordCount() 0, the last heading carried over. Only whoever
  // starts a batch calls it; readers of the earlier store keep it.
  void StartBatch() { store_ = std::make_shared<RecordStore>(store_->LastHeading()); }

  // The clock that stamps records and writes their time texts.
  TimeSource& Time() const { return *time_; }

  KissReader& Reader() { return reader_; }
  const KissReader& Reader() const { return reader_; }
  double LastHeading() const { return store_->LastHeading(); }

  // Before the first frame of a new stream: nothing the previous stream left (its counts, a
  // reception time still waiting for its frame, an escape byte at its end) carries over.
  void StartStream() {
    ResetCounts();
    pending_stamp_.reset();
    reader_.ClearEscapePending();
  }

  // Examines the frame that the reader holds (`status` is kComplete or kCutOff) and appends it as
  // a record when it is a complete beacon of the spacecraft. Counts every frame.
  bool AcceptFrame(FrameStatus status);
  // What acceptance made of the frame it examined last.
  FrameVerdict LastVerdict() const { return last_verdict_; }
  // Told of every frame judged from now on; null for none. Not owned.
  void SetFrameListener(FrameListener* listener) { frame_listener_ = listener; }
  const AcceptanceCounts& Counts() const { return counts_; }
  void ResetCounts() { counts_ = {}; }

  // The listener is not owned; null for none.
  void SetBeaconListener(BeaconListener* listener) { beacon_listener_ = listener; }

 private:
  std::optional<TimePoint> ReceptionTime() const;
  FrameVerdict Judge(FrameStatus status);
  void TellFrameListener();

  KissReader reader_;
  std::shared_ptr<RecordStore> store_ = std::make_shared<RecordStore>();
  AcceptanceCounts counts_;
  TimeSource* time_;
  // Made only when no clock is given: reading the user locale takes a while.
  std::unique_ptr<SystemTimeSource> system_time_;
  // Reception time given by a command-9 frame, for the frame right after it only.
  std::optional<TimePoint> pending_stamp_;
  BeaconListener* beacon_listener_ = nullptr;
  FrameVerdict last_verdict_ = FrameVerdict::kMalformed;
  FrameListener* frame_listener_ = nullptr;
};

}  // namespace oribi2
