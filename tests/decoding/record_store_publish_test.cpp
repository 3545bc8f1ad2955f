// SPDX-License-Identifier: GPL-3.0-or-later
// Records published across threads: one thread appends, another reads what is published. Run
// under ThreadSanitizer in CI, which sees any read of a record not yet published.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "decoding/byte_source.h"
#include "decoding/decoder.h"
#include "decoding/frame_readers.h"
#include "decoding/record_store.h"
#include "support/frames.h"

namespace oribi2 {
namespace {

// Enough records for several chunks past the small first one.
constexpr std::int64_t kRecords = 150'000;

FrameBytes BeaconFrame() { return FrameBytes{}; }

// Record i carries i as its time: a reader can tell a record written whole.
void AppendNumbered(RecordStore& store, std::int64_t count) {
  const FrameBytes frame = BeaconFrame();
  for (std::int64_t i = store.RecordCount() + 1; i <= count; ++i) {
    store.Append(frame, RecordTime(i, false));
  }
}

TEST(RecordStorePublishTest, ReaderSeesEveryPublishedRecordWholeWhileTheWriterAppends) {
  RecordStore store;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    AppendNumbered(store, kRecords);
    done.store(true, std::memory_order_release);
  });
  std::int64_t checked = 0;
  std::int64_t bad = 0;
  bool finished = false;
  while (!finished) {
    finished = done.load(std::memory_order_acquire);
    const std::int64_t count = store.RecordCount();
    // Every new record, and the first, which lies in a chunk read again and again.
    for (std::int64_t i = checked + 1; i <= count; ++i) {
      if (store.Records(i).time.Millis() != i) ++bad;
    }
    if (count > 0 && store.Records(1).time.Millis() != 1) ++bad;
    for (std::int64_t i = 1; i <= count;) {
      const auto run = store.Contiguous(i, count - i + 1);
      if (run.front().time.Millis() != i) ++bad;
      i += static_cast<std::int64_t>(run.size());
    }
    checked = count;
  }
  writer.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(checked, kRecords);
}

// Decodes `count` beacons into the decoder's batch.
void DecodeBeacons(Decoder& decoder, int count) {
  testing::Bytes log;
  for (int i = 0; i < count; ++i) {
    const testing::Bytes frame = testing::Kiss(testing::Beacon(static_cast<std::uint32_t>(i)));
    log.insert(log.end(), frame.begin(), frame.end());
  }
  MemorySource source(log);
  do {
    const FrameStatus status = decoder.Reader().ReadFrame(source);
    if (status != FrameStatus::kSkipped) decoder.AcceptFrame(status);
  } while (!source.EndReached());
}

TEST(RecordStorePublishTest, NewBatchLeavesTheStoreAReaderHoldsUntouched) {
  Decoder decoder;
  DecodeBeacons(decoder, 1000);
  ASSERT_EQ(decoder.RecordCount(), 1000);
  std::shared_ptr<const RecordStore> held = decoder.SharedStore();
  const TelemetryRecord last = held->Records(1000);
  std::atomic<std::int64_t> same{0};
  std::thread reader([&] {
    std::int64_t n = 0;
    for (int round = 0; round < 20; ++round) {
      for (std::int64_t i = 1; i <= held->RecordCount(); ++i) {
        if (held->Records(i).sample == held->Records(1).sample) ++n;
      }
    }
    same.store(n);
  });
  // The writer goes on into a new batch while the reader reads the old one.
  decoder.StartBatch();
  EXPECT_EQ(decoder.RecordCount(), 0);
  DecodeBeacons(decoder, 10);
  reader.join();
  EXPECT_EQ(same.load(), 20);  // record 1 alone has record 1's sample
  EXPECT_EQ(held->RecordCount(), 1000);
  EXPECT_EQ(held->Records(1000).sample, last.sample);
  EXPECT_EQ(decoder.RecordCount(), 10);
}

}  // namespace
}  // namespace oribi2
