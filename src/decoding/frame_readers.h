// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace oribi2 {

inline constexpr int kFrameBufferSize = 512;

// Frame bytes by position: position p lives at index p - 1.
using FrameBytes = std::array<std::uint8_t, kFrameBufferSize>;

// Where BytesToNumber sends the message meant for the user about a range it cannot take; tests
// record it. No production path calls BytesToNumber.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowInformation(std::string_view text) = 0;
};

inline constexpr std::string_view kInvalidRangeMessage =
    "Start record can not be greater then End record...!";

// Assembles bytes[start..end] of an array indexed from 1 (bytes[0] is index 1) little-endian:
// the byte at `start` is the least significant. The top byte is signed when `unsigned_flag` is 0
// and the range has more than one byte. An `end` of 0 or less becomes the upper bound (and is
// written back). A start above the end, or a negative start, shows kInvalidRangeMessage through
// `messages` (when given) and gives -1; an index outside the array, or a range longer than a
// 16-bit loop index can count, gives 0 without a message.
double BytesToNumber(std::span<const std::uint8_t> bytes, std::int32_t& start, std::int32_t& end,
                     std::int16_t unsigned_flag, MessageSink* messages = nullptr);

// Big-endian readers at a frame position (1-based). The position and the bytes after it must
// lie within the buffer.
std::int32_t ReadU16(const FrameBytes& frame, int position);
std::int16_t ReadS16(const FrameBytes& frame, int position);
// The full unsigned value: counters of 2^31 and more are kept, not lost to an overflow.
std::uint32_t ReadU32(const FrameBytes& frame, int position);

}  // namespace oribi2
