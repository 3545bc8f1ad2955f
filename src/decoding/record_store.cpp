// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/record_store.h"

#include <new>

#include "decoding/channel_values.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace oribi2 {

namespace {
// Chunks start on a huge-page boundary so that the kernel can back them with huge pages:
// a large batch then costs hundreds of page faults instead of hundreds of thousands.
constexpr std::align_val_t kChunkAlignment{std::size_t{2} << 20};
}  // namespace

const TelemetryRecord& RecordStore::Append(const FrameBytes& frame, RecordTime time) {
  const std::int64_t count = count_.load(std::memory_order_relaxed);
  if (count == Capacity()) {
    if (chunk_count_ == kMaxChunks) throw std::bad_alloc();
    void* memory = nullptr;
    if (chunk_count_ == 0) {
      memory = ::operator new(kFirstChunkBytes);
    } else {
      memory = ::operator new(kChunkBytes, kChunkAlignment);
#ifdef __linux__
      madvise(memory, kChunkBytes, MADV_HUGEPAGE);  // a hint: failure changes nothing
#endif
    }
    chunks_[chunk_count_++] = static_cast<TelemetryRecord*>(memory);
  }
  TelemetryRecord* slot = &Slot(count);
  const TelemetryRecord* record = new (slot) TelemetryRecord(BeaconRecord(frame, time, last_heading_));
  count_.store(count + 1, std::memory_order_release);
  return *record;
}

void RecordStore::Reset() {
  const std::int64_t count = count_.load(std::memory_order_relaxed);
  for (std::int64_t i = 0; i < count; ++i) Slot(i).~TelemetryRecord();
  for (std::size_t i = 0; i < chunk_count_; ++i) {
    if (i == 0) {
      ::operator delete(chunks_[i]);
    } else {
      ::operator delete(chunks_[i], kChunkAlignment);
    }
    chunks_[i] = nullptr;
  }
  chunk_count_ = 0;
  count_.store(0, std::memory_order_release);
}

std::vector<double> ChannelHistory(const RecordStore& store, int ch) {
  const std::int64_t count = store.RecordCount();
  std::vector<double> values(static_cast<std::size_t>(count));
  double* out = values.data();
  for (std::int64_t i = 1; i <= count;) {
    const auto records = store.Contiguous(i, count - i + 1);
    for (const TelemetryRecord& record : records) *out++ = ChannelValue(record, ch);
    i += static_cast<std::int64_t>(records.size());
  }
  return values;
}

}  // namespace oribi2
