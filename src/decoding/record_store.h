// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "decoding/frame_readers.h"
#include "decoding/telemetry_record.h"

namespace oribi2 {

// The records of one batch, numbered 1 to RecordCount(), and the heading that carries over
// from record to record. It grows in fixed chunks listed in a table that never reallocates, so
// appending never moves or copies earlier records and peak memory stays close to the records'
// own size.
// One thread appends; others may read at the same time the records published so far: a record
// is written whole before RecordCount() (release) counts it, and a reader that reads
// RecordCount() (acquire) may read every record up to it, however the writer goes on.
class RecordStore {
 public:
  // `last_heading`: what the batch before left (a new batch carries it over).
  explicit RecordStore(double last_heading = 0) : last_heading_(last_heading) {}
  ~RecordStore() { Reset(); }
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  std::int64_t RecordCount() const { return count_.load(std::memory_order_acquire); }

  // Record i, 1 <= i <= RecordCount(). Its channel values: ChannelValue().
  const TelemetryRecord& Records(std::int64_t i) const { return Slot(i - 1); }

  // Records i to at most i + n - 1 (1 <= i <= RecordCount(), n >= 1), as far as they lie next
  // to each other in memory: at least record i. The span stays valid until Reset().
  std::span<const TelemetryRecord> Contiguous(std::int64_t i, std::int64_t n) const {
    const std::int64_t index = i - 1;
    const std::int64_t room = index < kFirstChunkSize
                                  ? kFirstChunkSize - index
                                  : kChunkSize - (index - kFirstChunkSize) % kChunkSize;
    return {&Slot(index), static_cast<std::size_t>(std::min(n, room))};
  }

  // Appends the beacon in `frame` (a frame of at least kLastSamplePosition bytes) as record
  // RecordCount() + 1, stamped with `time`, and returns it. Throws std::bad_alloc when memory,
  // or the chunk table, runs out.
  const TelemetryRecord& Append(const FrameBytes& frame, RecordTime time);

  // The heading of the last record whose magnetometer X and Y were not both 0 (0 before the
  // first): what the next such record repeats. Never reset, not by a new batch either.
  double LastHeading() const { return last_heading_; }

  // RecordCount() becomes 0 and the records are gone. Only while nobody reads the store: a
  // new batch takes a new store instead (Decoder::StartBatch).
  void Reset();

 private:
  // The first chunk is small, so that a small batch costs little; the others are large.
  static constexpr std::size_t kFirstChunkBytes = std::size_t{64} << 10;
  static constexpr std::int64_t kFirstChunkSize = kFirstChunkBytes / sizeof(TelemetryRecord);
  static constexpr std::size_t kChunkBytes = std::size_t{4} << 20;
  static constexpr std::int64_t kChunkSize = kChunkBytes / sizeof(TelemetryRecord);
  // Room for 32 GiB of records, more than a batch can hold in memory here; the table itself
  // takes 64 KiB.
  static constexpr std::size_t kMaxChunks = 8192;

  TelemetryRecord& Slot(std::int64_t index) const {
    if (index < kFirstChunkSize) return chunks_[0][static_cast<std::size_t>(index)];
    const std::int64_t rest = index - kFirstChunkSize;
    return chunks_[static_cast<std::size_t>(1 + rest / kChunkSize)]
                  [static_cast<std::size_t>(rest % kChunkSize)];
  }
  // The writer's alone.
  std::int64_t Capacity() const {
    return chunk_count_ == 0
               ? 0
               : kFirstChunkSize + static_cast<std::int64_t>(chunk_count_ - 1) * kChunkSize;
  }

  // Raw chunks: records are constructed as they are appended, so memory is touched once. An
  // entry is written before any record in its chunk is published, and never again until
  // Reset().
  std::array<TelemetryRecord*, kMaxChunks> chunks_{};
  std::size_t chunk_count_ = 0;
  std::atomic<std::int64_t> count_{0};
  double last_heading_ = 0;
};

// Channel `ch` of records 1 to RecordCount() of `store`, in record order: a chart's history.
std::vector<double> ChannelHistory(const RecordStore& store, int ch);

}  // namespace oribi2
