// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace oribi2 {

// What acceptance made of one frame: the reason behind each count of the run's summary.
enum class FrameVerdict : std::uint8_t {
  kRecord,       // appended as a record
  kStamp,        // a reception stamp that the next frame takes
  kOtherSource,  // its source call sign is not the spacecraft's
  kCommand,      // command byte 9, but no usable reception stamp
  kCutOff,       // the end of the log came before its closing FEND
  kTooShort,     // too few bytes for the address or the sample
  kMalformed,    // it broke the escape rules
};
inline constexpr int kFrameVerdictCount = 7;

// "record", "stamp", "other-source", "command", "cut-off", "too-short", "malformed".
std::string_view VerdictName(FrameVerdict verdict);
std::optional<FrameVerdict> VerdictNamed(std::string_view name);
inline constexpr std::array<FrameVerdict, kFrameVerdictCount> kFrameVerdicts = {
    FrameVerdict::kRecord,  FrameVerdict::kStamp,    FrameVerdict::kOtherSource,
    FrameVerdict::kCommand, FrameVerdict::kCutOff,   FrameVerdict::kTooShort,
    FrameVerdict::kMalformed};

// One frame as acceptance saw it.
struct FrameReport {
  std::int64_t number = 0;  // in its log (or live stream), from 1
  std::int64_t offset = 0;  // of its first byte after the opening FEND
  std::int64_t length = 0;  // its bytes after unescaping, also those beyond the kept ones
  FrameVerdict verdict = FrameVerdict::kMalformed;
  std::int64_t record = 0;  // its record's number in the batch; 0 when it is none
  // Its first bytes after unescaping, the KISS command byte first: at most kFrameBufferSize.
  std::span<const std::uint8_t> bytes;
};

// Told of every frame acceptance has judged, right after it; used only when a front end lists
// frames, so that decoding without it costs nothing.
class FrameListener {
 public:
  virtual ~FrameListener() = default;
  virtual void FrameJudged(const FrameReport& frame) = 0;
};

// The AX.25 source address of a frame's kept bytes (as SourceAddress gives it), or "" when its
// header cannot be read: too short, or a command-9 frame, which carries no AX.25 frame.
std::string FrameSourceAddress(std::span<const std::uint8_t> bytes, std::int64_t length);

}  // namespace oribi2
