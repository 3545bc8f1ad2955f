// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/decoder.h"

#include <utility>

#include "decoding/channel_table.h"

namespace oribi2 {

Decoder::Decoder(TimeSource* time) : time_(time) {
  // Without a given clock, the decoder makes and owns its own, so `time_` always points at a
  // clock.
  if (time_ == nullptr) {
    system_time_ = std::make_unique<SystemTimeSource>();
    time_ = system_time_.get();
  }
}

std::optional<TimePoint> Decoder::ReceptionTime() const {
  const FrameBytes& f = reader_.FrameBuffer();
  std::uint64_t millis = 0;
  // Positions 2 to 9 are eight bytes, big-endian, of milliseconds since the epoch. For example, a
  // last byte of 1 with the rest 0 is 1 ms.
  for (int pos = 2; pos <= kTimestampFrameLength; ++pos) {
    millis = millis << 8 | f[static_cast<std::size_t>(pos - 1)];
  }
  // Unsigned, so a time before 1970 lies far above the latest one too.
  if (millis > static_cast<std::uint64_t>(kLatestRecordTime.time_since_epoch().count())) {
    return std::nullopt;
  }
  return TimePoint(std::chrono::milliseconds(static_cast<std::int64_t>(millis)));
}

bool Decoder::AcceptFrame(FrameStatus status) {
  // The listener is told after judging, so a kRecord frame already has its record in the store.
  last_verdict_ = Judge(status);
  if (frame_listener_ != nullptr) TellFrameListener();
  return last_verdict_ == FrameVerdict::kRecord;
}

void Decoder::TellFrameListener() {
  FrameReport frame;
  frame.number = counts_.frames_read;
  frame.offset = reader_.FrameStart();
  frame.length = reader_.FramePos();
  frame.verdict = last_verdict_;
  // RecordCount() already includes the record that Judge just appended.
  if (last_verdict_ == FrameVerdict::kRecord) frame.record = RecordCount();
  frame.bytes = std::span<const std::uint8_t>(reader_.FrameBuffer().data(),
                                              static_cast<std::size_t>(reader_.FrameLength()));
  frame_listener_->FrameJudged(frame);
}

FrameVerdict Decoder::Judge(FrameStatus status) {
  ++counts_.frames_read;
  // A reception time stamps the frame right after it, whatever becomes of that frame.
  const std::optional<TimePoint> stamp = std::exchange(pending_stamp_, std::nullopt);
  const FrameBytes& frame = reader_.FrameBuffer();
  const std::int64_t length = reader_.FramePos();

  if (length == 0) {
    // Only a lone escape stood between the FENDs.
    ++counts_.rejected_malformed;
    return FrameVerdict::kMalformed;
  }
  if (frame[0] == kTimestampCommand) {
    ++counts_.rejected_command9;
    // Only a complete, unmalformed command-9 frame of exactly 9 bytes carries a time. Other
    // command-9 frames are only counted.
    if (status == FrameStatus::kComplete && length == kTimestampFrameLength &&
        !reader_.Malformed()) {
      pending_stamp_ = ReceptionTime();
      if (pending_stamp_) return FrameVerdict::kStamp;
      // An out-of-range time leaves no stamp, so the next beacon gets the decode time.
      ++counts_.stamps_out_of_range;
    }
    return FrameVerdict::kCommand;
  }
  // A frame shorter than the address cannot be checked for its source. This test must come before
  // SourceAddress reads positions 9 to 15.
  if (length < kAddressEnd) {
    ++counts_.rejected_too_short;
    return FrameVerdict::kTooShort;
  }
  // This is a substring search, so "ORIBI2-5" and any call containing "ORIBI2" pass.
  if (SourceAddress(frame).find(kSpacecraftCall) == std::string::npos) {
    ++counts_.rejected_other_source;
    return FrameVerdict::kOtherSource;
  }
  // The source is checked before the cut-off test, so a cut-off frame from another station counts
  // as other source.
  if (status == FrameStatus::kCutOff) {
    ++counts_.rejected_cut_off;
    return FrameVerdict::kCutOff;
  }
  if (length < kLastSamplePosition) {
    ++counts_.rejected_too_short;
    return FrameVerdict::kTooShort;
  }
  if (reader_.Malformed()) {
    ++counts_.rejected_malformed;
    return FrameVerdict::kMalformed;
  }

  const TimePoint time = stamp ? *stamp : time_->Now();
  const RecordTime record_time(time.time_since_epoch().count(), stamp.has_value());
  store_->Append(frame, record_time);
  ++counts_.records_appended;
  if (beacon_listener_ != nullptr) {
    beacon_listener_->BeaconAppended(
        std::span<const std::uint8_t>(frame).subspan(1, static_cast<std::size_t>(reader_.FrameLength() - 1)),
        record_time);
  }
  return FrameVerdict::kRecord;
}

}  // namespace oribi2
