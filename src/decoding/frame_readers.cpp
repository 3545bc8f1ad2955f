#include "decoding/frame_readers.h"

#include <cmath>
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

namespace {

// Copies n bytes at a frame position into a scratch array in reverse order, so that the
// routine's little-endian assembly reads them big-endian.
template <int N>
double ReadBigEndian(const FrameBytes& frame, int position, std::int16_t unsigned_flag) {
  std::array<std::uint8_t, N> scratch{};
  for (int k = 0; k < N; ++k)
    scratch[N - 1 - k] = frame[static_cast<std::size_t>(position - 1 + k)];
  std::int32_t start = 1;
  std::int32_t end = N;
  return BytesToNumber(scratch, start, end, unsigned_flag);
}

}  // namespace

std::int32_t ReadU16(const FrameBytes& frame, int position) {
  return static_cast<std::int32_t>(std::nearbyint(ReadBigEndian<2>(frame, position, 1)));
}

std::int16_t ReadS16(const FrameBytes& frame, int position) {
  return static_cast<std::int16_t>(std::nearbyint(ReadBigEndian<2>(frame, position, 0)));
}

std::uint32_t ReadU32(const FrameBytes& frame, int position) {
  return static_cast<std::uint32_t>(std::nearbyint(ReadBigEndian<4>(frame, position, 1)));
}

}  // namespace oribi2
