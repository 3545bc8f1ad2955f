// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/record_origins.h"

#include <cstring>

#include "decoding/channel_table.h"

namespace oribi2 {
namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

// A 64-bit finaliser with full avalanche: every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}

}  // namespace

// Positions count from 1, so kFirst is one lower as an array index; 18 to 86 is 69 bytes, mixed as
// eight whole 8-byte words and a 5-byte tail packed low byte first into one last word.
std::uint64_t BeaconHash(const FrameBytes& frame) {
  constexpr std::size_t kFirst = kBeaconFirstPosition - 1;
  constexpr std::size_t kLength = kLastSamplePosition - kBeaconFirstPosition + 1;
  const std::uint8_t* bytes = frame.data() + kFirst;
  std::uint64_t h = kLength;
  std::size_t i = 0;
  for (; i + 8 <= kLength; i += 8) {
    std::uint64_t word = 0;
    // memcpy reads the word at any alignment, in the host's byte order.
    std::memcpy(&word, bytes + i, 8);
    h = Mix(h ^ word) * kMultiplier;
  }
  std::uint64_t tail = 0;
  for (std::size_t k = 0; i < kLength; ++i, ++k) tail |= std::uint64_t{bytes[i]} << (8 * k);
  return Mix(h ^ tail);
}

void RecordOrigins::Clear() {
  logs_.clear();
  origins_.clear();
  hashes_.clear();
}

void RecordOrigins::StartLog(const std::filesystem::path& log) { logs_.push_back(log); }

void RecordOrigins::Add(std::int64_t frame_offset, std::uint64_t beacon_hash) {
  // Records added before any StartLog are filed under log 0; origins_ and hashes_ grow together,
  // so entry i - 1 of each stays record i's.
  origins_.push_back({frame_offset, static_cast<std::uint32_t>(logs_.empty() ? 0 : logs_.size() - 1)});
  hashes_.push_back(beacon_hash);
}

}  // namespace oribi2
