// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/frame_readers.h"

#include <limits>

namespace oribi2 {

double BytesToNumber(std::span<const std::uint8_t> bytes, std::int32_t& start, std::int32_t& end,
                     std::int16_t unsigned_flag, MessageSink* messages) {
  const auto upper = static_cast<std::int64_t>(bytes.size());
  if (end <= 0) end = static_cast<std::int32_t>(upper);
  if (start > end || start < 0) {
    if (messages != nullptr) messages->ShowInformation(kInvalidRangeMessage);
    return -1;
  }
  // The loop index is 16-bit: a range it cannot count fails like an index outside the array.
  if (start < 1 || end > upper || end > std::numeric_limits<std::int16_t>::max()) return 0;

  double result = bytes[static_cast<std::size_t>(start - 1)];
  double weight = 1;
  for (std::int32_t i = start + 1; i <= end; ++i) {
    weight *= 256;
    const int byte = bytes[static_cast<std::size_t>(i - 1)];
    if (i == end && byte > 127 && unsigned_flag == 0) {
      result += (byte - 256) * weight;
    } else {
      result += byte * weight;
    }
  }
  return result;
}

// The readers assemble their bytes big-endian directly: the same numbers that BytesToNumber
// gives over the reversed bytes, without the detour through a double on every channel.
std::int32_t ReadU16(const FrameBytes& frame, int position) {
  const auto i = static_cast<std::size_t>(position - 1);
  return frame[i] << 8 | frame[i + 1];
}

std::int16_t ReadS16(const FrameBytes& frame, int position) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(ReadU16(frame, position)));
}

std::uint32_t ReadU32(const FrameBytes& frame, int position) {
  const auto i = static_cast<std::size_t>(position - 1);
  return static_cast<std::uint32_t>(frame[i]) << 24 |
         static_cast<std::uint32_t>(frame[i + 1]) << 16 |
         static_cast<std::uint32_t>(frame[i + 2]) << 8 | frame[i + 3];
}

}  // namespace oribi2
