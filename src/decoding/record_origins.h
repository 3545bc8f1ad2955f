// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "decoding/frame_readers.h"

namespace oribi2 {

// Positions of the beacon whose bytes make two records the same beacon: the AX.25 information
// field up to the last sample byte.
inline constexpr int kBeaconFirstPosition = 18;

// A 64-bit hash of a beacon's bytes (positions kBeaconFirstPosition to kLastSamplePosition of
// the frame). Two different beacons share it with a chance of about one in 2^64 per pair.
std::uint64_t BeaconHash(const FrameBytes& frame);

// Where record i came from: the log (an index into RecordOrigins::Logs()) and the byte offset
// in that log of the frame's first byte after its opening FEND.
struct RecordOrigin {
  std::int64_t frame_offset = 0;
  std::uint32_t log = 0;
};

// Side columns of the record store, kept only when a front end asks for them, so that a batch
// without them costs no memory: each record's origin and the hash of its beacon. Entry i - 1
// belongs to record i.
class RecordOrigins {
 public:
  void Clear();
  // A new log of the batch; the records added after it come from it.
  void StartLog(const std::filesystem::path& log);
  void Add(std::int64_t frame_offset, std::uint64_t beacon_hash);

  std::int64_t Count() const { return static_cast<std::int64_t>(origins_.size()); }
  // Record i, 1 <= i <= Count().
  const RecordOrigin& Origin(std::int64_t i) const {
    return origins_[static_cast<std::size_t>(i - 1)];
  }
  std::uint64_t Hash(std::int64_t i) const { return hashes_[static_cast<std::size_t>(i - 1)]; }
  const std::vector<std::filesystem::path>& Logs() const { return logs_; }

 private:
  std::vector<std::filesystem::path> logs_;
  std::vector<RecordOrigin> origins_;
  std::vector<std::uint64_t> hashes_;
};

}  // namespace oribi2
