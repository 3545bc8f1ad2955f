// SPDX-License-Identifier: GPL-3.0-or-later
// Every frame of a log reported with its verdict, its place in the log and its bytes: the same
// verdicts the run's counts hold.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "loggen/log_generator.h"
#include "support/frames.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

using testing::Bytes;
using testing::Join;
using testing::Kiss;
using testing::StampFrame;
using testing::StationFrame;

using V = FrameVerdict;

struct ListedFrame {
  std::int64_t number;
  std::int64_t offset;
  std::int64_t length;
  FrameVerdict verdict;
  std::int64_t record;
  std::string source;
  Bytes bytes;
};

class FrameCollector : public FrameListener {
 public:
  void FrameJudged(const FrameReport& f) override {
    frames.push_back({f.number, f.offset, f.length, f.verdict, f.record,
                      FrameSourceAddress(f.bytes, f.length), Bytes(f.bytes.begin(), f.bytes.end())});
  }
  std::vector<ListedFrame> frames;
};

struct Expected {
  std::int64_t offset;
  std::int64_t length;
  FrameVerdict verdict;
  std::int64_t record;  // 0: none
  std::string source;
};

struct LogCase {
  std::string name;
  Bytes log;
  std::vector<Expected> frames;
};

// Delegates to the shared test helper so that the cases below can call it unqualified, alongside
// the other helpers.
Bytes Beacon(std::uint32_t tick) { return testing::Beacon(tick); }
// Returns the first n bytes of a frame; n must not exceed the frame's size, because the end
// iterator is not checked.
Bytes Prefix(const Bytes& frame, std::size_t n) { return Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n)); }
const Bytes kFend{0xC0};

// Each offset is the raw position of a frame's first byte after its FEND, and each length counts
// unescaped bytes. Kiss puts a FEND on both sides, so two Kiss frames in a row have two FENDs
// between them. For example, in StampsAndOtherCommands the 9-byte stamp fills 1..9, FENDs sit at
// 10 and 11, and the beacon starts at 12. Adjacent FENDs yield no frame, as SharedFends and
// OnlyFends show.
std::vector<LogCase> Cases() {
  const std::int64_t b = loggen::kBeaconFrameSize;  // 86
  const Bytes station = StationFrame("hello");
  const auto s = static_cast<std::int64_t>(station.size());
  const Bytes long_frame = StationFrame(std::string(600, 'x'));
  const auto l = static_cast<std::int64_t>(long_frame.size());
  Bytes bad_escape = Kiss(Beacon(3));
  bad_escape.insert(bad_escape.begin() + 40, {0xDB, 0x41});  // FESC before a plain byte
  // In SharedFends one FEND closes a beacon and opens the next: FEND at 0, beacon 1 at 1..b, FEND
  // at b+1, beacon 2 at b+2.
  return {
      {"SharedFends", Join({kFend, Beacon(1), kFend, Beacon(2), kFend}),
       {{1, b, V::kRecord, 1, "ORIBI2"}, {b + 2, b, V::kRecord, 2, "ORIBI2"}}},
      // 0xC0DBC0DB in the counter: four escapes, which the length does not count.
      {"EscapesCountOnceUnescaped", Join({Kiss(Beacon(0xC0DBC0DB)), Kiss(Beacon(2))}),
       {{1, b, V::kRecord, 1, "ORIBI2"}, {1 + b + 4 + 2, b, V::kRecord, 2, "ORIBI2"}}},
      {"CutOffByTheEndOfTheLog", Join({Kiss(Beacon(1)), kFend, Prefix(Beacon(2), 40)}),
       {{1, b, V::kRecord, 1, "ORIBI2"}, {b + 3, 40, V::kCutOff, 0, "ORIBI2"}}},
      {"StampsAndOtherCommands",
       Join({Kiss(StampFrame(1'710'498'060'000)), Kiss(Beacon(1)),
             Kiss(StampFrame(~std::uint64_t{0})), Kiss({9, 1, 2, 3, 4})}),
       {{1, 9, V::kStamp, 0, ""},
        {12, b, V::kRecord, 1, "ORIBI2"},
        {b + 14, 9, V::kCommand, 0, ""},
        {b + 25, 5, V::kCommand, 0, ""}}},
      {"OtherSources", Join({Kiss(station), Kiss(Beacon(1)), Kiss(long_frame)}),
       {{1, s, V::kOtherSource, 0, "DL1ABC"},
        {s + 3, b, V::kRecord, 1, "ORIBI2"},
        {s + b + 5, l, V::kOtherSource, 0, "DL1ABC"}}},
      {"ShortFrames", Join({Kiss({0x00, 0x01, 0x02}), Kiss(Prefix(Beacon(1), 50))}),
       {{1, 3, V::kTooShort, 0, ""}, {6, 50, V::kTooShort, 0, "ORIBI2"}}},
      {"MalformedFrames", Join({Bytes{0xC0, 0xDB, 0xC0}, bad_escape}),
       {{1, 0, V::kMalformed, 0, ""}, {4, b + 1, V::kMalformed, 0, "ORIBI2"}}},
      // Bytes before the first FEND are a frame that starts at the log's first byte.
      {"BytesBeforeTheFirstFend", Join({Bytes{0x00, 0x01}, Kiss(Beacon(1))}),
       {{0, 2, V::kTooShort, 0, ""}, {3, b, V::kRecord, 1, "ORIBI2"}}},
      {"OnlyFends", Bytes{0xC0, 0xC0, 0xC0}, {}},
  };
}

class FrameListingTest : public ::testing::TestWithParam<LogCase> {};

// Writes the case's log to a temporary folder, decodes it as a one-log batch with a fixed clock,
// and checks the listener's frames one by one. It then checks that the run's counts agree with the
// listed verdicts.
TEST_P(FrameListingTest, ListsEveryFrameWithTheVerdictTheCountsHold) {
  const LogCase& c = GetParam();
  testing::TempDir dir;
  const auto log = dir / "log.kss";
  testing::WriteFile(log, c.log);
  testing::FixedTimeSource clock;
  Batch batch(&clock);
  batch.WriteTables(false);
  FrameCollector listed;
  // The listener must be set before decoding, since frames are reported as they are judged.
  batch.SetFrameListener(&listed);
  ASSERT_TRUE(batch.DecodeBatch({{log, nullptr}}).ended_normally);

  ASSERT_EQ(listed.frames.size(), c.frames.size());
  for (std::size_t i = 0; i < c.frames.size(); ++i) {
    const ListedFrame& got = listed.frames[i];
    const Expected& want = c.frames[i];
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    // Frame numbers count from 1 in the order FrameJudged was called.
    EXPECT_EQ(got.number, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(got.offset, want.offset);
    EXPECT_EQ(got.length, want.length);
    // Names are compared instead of enum values, so that a failure prints readable verdicts.
    EXPECT_EQ(VerdictName(got.verdict), VerdictName(want.verdict));
    EXPECT_EQ(got.record, want.record);
    EXPECT_EQ(got.source, want.source);
    // The 600-character station frame keeps only kFrameBufferSize bytes, while its length still
    // reports the whole frame.
    EXPECT_EQ(static_cast<std::int64_t>(got.bytes.size()),
              std::min<std::int64_t>(want.length, kFrameBufferSize));
  }

  // The counts of the run's report, verdict by verdict; stamps and other command-9 frames
  // share the summary's command-9 count.
  std::map<FrameVerdict, std::int64_t> n;
  // operator[] starts missing verdicts at zero, so a verdict absent from a case compares against a
  // count of 0.
  for (const ListedFrame& f : listed.frames) ++n[f.verdict];
  const AcceptanceCounts& counts = batch.LastRun().counts;
  // Every frame read appears in the listing, with none skipped or reported twice.
  EXPECT_EQ(static_cast<std::int64_t>(listed.frames.size()), counts.frames_read);
  EXPECT_EQ(n[V::kRecord], counts.records_appended);
  EXPECT_EQ(n[V::kOtherSource], counts.rejected_other_source);
  EXPECT_EQ(n[V::kStamp] + n[V::kCommand], counts.rejected_command9);
  EXPECT_EQ(n[V::kCutOff], counts.rejected_cut_off);
  EXPECT_EQ(n[V::kTooShort], counts.rejected_too_short);
  EXPECT_EQ(n[V::kMalformed], counts.rejected_malformed);
}

// The case names become test names, so each must be unique and made of letters, digits or
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(AwkwardLogs, FrameListingTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// The counter 0xC0DBC0DB puts FEND and FESC bytes in the beacon, and Kiss escapes them. The
// listener must see the beacon as it was before escaping, and only the buffer's prefix of the long
// frame.
TEST(FrameListingBytesTest, BytesAreUnescapedAndKeptUpToTheBuffer) {
  testing::TempDir dir;
  const Bytes escaped = Beacon(0xC0DBC0DB);
  const Bytes long_frame = StationFrame(std::string(600, 'x'));
  testing::WriteFile(dir / "log.kss", Join({Kiss(escaped), Kiss(long_frame)}));
  Batch batch;
  batch.WriteTables(false);
  FrameCollector listed;
  batch.SetFrameListener(&listed);
  ASSERT_TRUE(batch.DecodeLogFile(dir / "log.kss"));
  ASSERT_EQ(listed.frames.size(), 2u);
  EXPECT_EQ(listed.frames[0].bytes, escaped);
  EXPECT_EQ(listed.frames[1].length, static_cast<std::int64_t>(long_frame.size()));
  EXPECT_EQ(listed.frames[1].bytes, Prefix(long_frame, kFrameBufferSize));
}

// a.kss holds a beacon then a station frame, and b.kss a station frame then a beacon. b's frames
// are numbered 1 and 2 again, but its beacon becomes record 2 because record numbers continue
// across the batch.
TEST(FrameListingBatchTest, FrameNumbersStartAgainInEachLogAndRecordNumbersRunOn) {
  testing::TempDir dir;
  testing::WriteFile(dir / "a.kss", Join({Kiss(Beacon(1)), Kiss(StationFrame())}));
  testing::WriteFile(dir / "b.kss", Join({Kiss(StationFrame()), Kiss(Beacon(2))}));
  Batch batch;
  batch.WriteTables(false);
  FrameCollector listed;
  batch.SetFrameListener(&listed);
  ASSERT_TRUE(batch.DecodeBatch({{dir / "a.kss", nullptr}, {dir / "b.kss", nullptr}}).ended_normally);
  ASSERT_EQ(listed.frames.size(), 4u);
  EXPECT_EQ(listed.frames[2].number, 1);
  EXPECT_EQ(listed.frames[3].number, 2);
  EXPECT_EQ(listed.frames[3].record, 2);
}

// The stray 0x01 forms a frame at offset 0, and the escaped counter 0xC0C0C0C0 shifts every later
// raw offset. For each record, the listed offset must equal the one kept in the record origins.
TEST(FrameListingBatchTest, TheOffsetIsTheAnalysisTablesFrameOffset) {
  testing::TempDir dir;
  testing::WriteFile(dir / "a.kss", Join({Bytes{0x01}, Kiss(StampFrame(1'710'498'060'000)),
                                          Kiss(Beacon(0xC0C0C0C0)), Kiss(Beacon(2))}));
  Batch batch;
  batch.WriteTables(false);
  // Origins() is read below, so origins must be kept for this run.
  batch.KeepRecordOrigins(true);
  FrameCollector listed;
  batch.SetFrameListener(&listed);
  ASSERT_TRUE(batch.DecodeLogFile(dir / "a.kss"));
  // Only the two beacons are records; the leading byte and the stamp are not.
  ASSERT_EQ(batch.RecordCount(), 2);
  for (const ListedFrame& f : listed.frames) {
    // Record 0 marks a frame without a record, which has no origin to compare.
    if (f.record != 0) {
      EXPECT_EQ(f.offset, batch.Origins().Origin(f.record).frame_offset);
    }
  }
}

}  // namespace
}  // namespace oribi2
