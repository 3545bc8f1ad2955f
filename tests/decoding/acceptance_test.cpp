// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/acceptance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoding/channel_values.h"
#include "decoding/decoder.h"
#include "support/frames.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FixedTimeSource;
using testing::Join;
using testing::Kiss;
using testing::PutU32;
using testing::StampFrame;

// The source SSID byte that the Ssid0 case below maps to no "-N" suffix.
constexpr std::uint8_t kSsid0 = 0x60;

// A beacon frame, positions 1 to 86: command byte, destination "CQ", source `call` with its SSID
// byte, control, PID, then the sample. The sample's channel 0 counter is `tick`.
Bytes Beacon(std::string call = "ORIBI2", std::uint8_t ssid = kSsid0, std::uint8_t command = 0,
             std::uint32_t tick = 1) {
  // The buffer is zero-filled, so every sample value not set below reads as 0.
  Bytes f(86, 0);
  f[0] = command;
  const std::string dest = "CQ    ";
  // Shorter calls are padded with spaces to the six address characters.
  call.resize(6, ' ');
  for (int i = 0; i < 6; ++i) {
    // Address characters are stored shifted left by one bit, as AX.25 encodes them.
    f[static_cast<std::size_t>(1 + i)] =
        static_cast<std::uint8_t>(dest[static_cast<std::size_t>(i)] << 1);
    f[static_cast<std::size_t>(8 + i)] =
        static_cast<std::uint8_t>(call[static_cast<std::size_t>(i)] << 1);
  }
  f[7] = 0xE0;
  f[14] = ssid;
  f[15] = 0x03;
  f[16] = 0xF0;
  // The counter is written big-endian at positions 20 to 23. Example: tick=1 gives 00 00 00 01.
  for (int k = 0; k < 4; ++k)
    f[static_cast<std::size_t>(20 + k)] = static_cast<std::uint8_t>(tick >> (24 - 8 * k));
  return f;
}

// Sets the magnetometer X and Y raw values of a beacon.
Bytes WithMag(Bytes f, int x, int y) {
  // Each value is written as a 16-bit big-endian two's-complement number. Example: x=-1 gives FF
  // FF at positions 72 and 73.
  f[72] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(x) >> 8);
  f[73] = static_cast<std::uint8_t>(x);
  f[74] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(y) >> 8);
  f[75] = static_cast<std::uint8_t>(y);
  return f;
}

// Feeds a stream through the decoder as a run does; one result per frame handed on.
std::vector<bool> Feed(Decoder& decoder, const Bytes& stream) {
  MemorySource src(stream);
  std::vector<bool> accepted;
  // A do-while loop, so even an empty stream gets one read. Frames that ReadFrame reports as
  // skipped add no result.
  do {
    const FrameStatus status = decoder.Reader().ReadFrame(src);
    if (status != FrameStatus::kSkipped) accepted.push_back(decoder.AcceptFrame(status));
  } while (!src.EndReached());
  return accepted;
}

// The rest of the fixed-size FrameBytes stays zero past the end of `frame`.
FrameBytes Buffer(const Bytes& frame) {
  FrameBytes b{};
  std::copy(frame.begin(), frame.end(), b.begin());
  return b;
}

TEST(ShiftRightTest, Counts) {
  EXPECT_EQ(ShiftRight(0x9E, 1), 0x4F);
  EXPECT_EQ(ShiftRight(0x9E, 0), 0x9E);
  // A negative shift leaves the byte unchanged, and a shift of 8 or more gives 0.
  EXPECT_EQ(ShiftRight(0x9E, -3), 0x9E);
  EXPECT_EQ(ShiftRight(0xFF, 7), 0x01);
  EXPECT_EQ(ShiftRight(0xFF, 8), 0x00);
  EXPECT_EQ(ShiftRight(0xFF, 300), 0x00);
}

struct SourceCase {
  std::string name;
  Bytes frame;
  std::string address;
  bool accepted;

  // Failure messages name the case rather than dump its bytes.
  friend void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }
};

class SourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourceTest, Accepts) {
  const SourceCase& c = GetParam();
  // SourceAddress gives the call with the SSID as "-N" only when it is not 0, whatever the byte's
  // top bit is.
  EXPECT_EQ(SourceAddress(Buffer(c.frame)), c.address);
  FixedTimeSource clock;
  Decoder decoder(&clock);
  // One frame in, one result out. Only the uppercase call ORIBI2, with any SSID and any command
  // byte other than 9, is accepted.
  EXPECT_EQ(Feed(decoder, Kiss(c.frame)), std::vector<bool>{c.accepted});
  EXPECT_EQ(decoder.RecordCount(), c.accepted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Beacons, SourceTest,
    ::testing::Values(SourceCase{"Ssid0", Beacon("ORIBI2", 0x60), "ORIBI2", true},
                      SourceCase{"Ssid0CBit", Beacon("ORIBI2", 0xE0), "ORIBI2", true},
                      SourceCase{"Ssid5", Beacon("ORIBI2", 0x6B), "ORIBI2-5", true},
                      SourceCase{"Ssid5CBit", Beacon("ORIBI2", 0xEB), "ORIBI2-5", true},
                      SourceCase{"Ssid15", Beacon("ORIBI2", 0x7E), "ORIBI2-15", true},
                      SourceCase{"Ssid15CBit", Beacon("ORIBI2", 0xFE), "ORIBI2-15", true},
                      SourceCase{"LowerCase", Beacon("oribi2"), "oribi2", false},
                      SourceCase{"FiveLettersAndASpace", Beacon("ORIBI "), "ORIBI", false},
                      SourceCase{"OtherStation", Beacon("DL0ABC", 0x6B), "DL0ABC-5", false},
                      SourceCase{"Command9", Beacon("ORIBI2", kSsid0, 9), "ORIBI2", false},
                      SourceCase{"Command0x10", Beacon("ORIBI2", kSsid0, 0x10), "ORIBI2", true}),
    [](const auto& info) { return info.param.name; });

// The removed byte is the closing FEND, so the frame never ends and counts as cut off.
TEST(AcceptanceTest, CutOffBeaconIsRejected) {
  FixedTimeSource clock;
  Decoder decoder(&clock);
  Bytes stream = Kiss(Beacon());
  stream.pop_back();
  EXPECT_EQ(Feed(decoder, stream), std::vector<bool>{false});
  EXPECT_EQ(decoder.RecordCount(), 0);
  EXPECT_EQ(decoder.Counts().rejected_cut_off, 1);
}

TEST(AcceptanceTest, FrameMustReachTheLastSamplePosition) {
  FixedTimeSource clock;
  Decoder decoder(&clock);
  Bytes short_beacon = Beacon();
  // One short of the last sample position, so the frame is counted as too short.
  short_beacon.pop_back();  // 85 positions
  EXPECT_EQ(Feed(decoder, Kiss(short_beacon)), std::vector<bool>{false});
  EXPECT_EQ(decoder.Counts().rejected_too_short, 1);
  // A full beacon right after the short one is still accepted.
  EXPECT_EQ(Feed(decoder, Kiss(Beacon())), std::vector<bool>{true});
}

// After a beacon the buffer still holds its bytes: shorter frames must not pass as copies of it.
TEST(AcceptanceTest, ShortFramesAfterABeaconAreNotCopiesOfIt) {
  FixedTimeSource clock;
  Decoder decoder(&clock);
  const Bytes beacon = Beacon();
  const Bytes header_only(beacon.begin(), beacon.begin() + 20);
  // After the beacon come a one-byte frame, an escape followed at once by FEND, the first 20
  // positions of the beacon, and a lone stamp command byte. Each must be rejected, even though the
  // buffer still holds the beacon's remaining bytes.
  const Bytes stream = Join({Kiss(beacon), Kiss({0x00}), Bytes{kFend, kFesc, kFend},
                             Kiss(header_only), Kiss({kTimestampCommand})});
  EXPECT_EQ(Feed(decoder, stream), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(decoder.RecordCount(), 1);
}

TEST(AcceptanceTest, MalformedBeaconIsRejected) {
  FixedTimeSource clock;
  Decoder decoder(&clock);
  Bytes stream = Kiss(Beacon());
  // Inserted inside the frame: a KISS escape followed by a byte that is not a valid escape code.
  stream.insert(stream.begin() + 40, {kFesc, 0x41});
  EXPECT_EQ(Feed(decoder, stream), std::vector<bool>{false});
  EXPECT_EQ(decoder.Counts().rejected_malformed, 1);
  EXPECT_EQ(decoder.RecordCount(), 0);
}

TEST(AcceptanceTest, CountsByReason) {
  FixedTimeSource clock;
  Decoder decoder(&clock);
  Bytes malformed = Kiss(Beacon());
  malformed.insert(malformed.begin() + 30, {kFesc, kFesc});
  Bytes cut_off = Kiss(Beacon());
  cut_off.pop_back();
  // The 8 frames, in order: accepted, other source, command 9, accepted with SSID 5, too short,
  // malformed, other source, cut off. That gives 2 appended and 6 rejected.
  const Bytes stream = Join({Kiss(Beacon()), Kiss(Beacon("DL0ABC")),
                             Kiss(Beacon("ORIBI2", kSsid0, 9)), Kiss(Beacon("ORIBI2", 0x6B)),
                             Kiss({0x00, 0x01}), malformed, Kiss(Beacon("N0CALL")), cut_off});
  Feed(decoder, stream);
  const AcceptanceCounts& n = decoder.Counts();
  EXPECT_EQ(n.frames_read, 8);
  EXPECT_EQ(n.records_appended, 2);
  EXPECT_EQ(n.rejected_other_source, 2);
  EXPECT_EQ(n.rejected_command9, 1);
  EXPECT_EQ(n.rejected_too_short, 1);
  EXPECT_EQ(n.rejected_malformed, 1);
  EXPECT_EQ(n.rejected_cut_off, 1);
  EXPECT_EQ(n.Rejected(), 6);
}

TEST(AcceptanceTest, RecordsCarryTheTimeTheyWereDecoded) {
  FixedTimeSource clock;
  Decoder decoder(&clock);
  Feed(decoder, Kiss(Beacon("ORIBI2", kSsid0, 0, 7)));
  // The fixed clock starts at 2014-03-05 10:15:30; after 61 s it reads 10:16:31, the time of the
  // second record.
  clock.Advance(std::chrono::seconds(61));
  Feed(decoder, Kiss(Beacon("ORIBI2", kSsid0, 0, 8)));
  ASSERT_EQ(decoder.RecordCount(), 2);
  EXPECT_EQ(clock.Text(decoder.Records(1).time), "2014-03-05 10:15:30");
  EXPECT_EQ(clock.Text(decoder.Records(2).time), "2014-03-05 10:16:31");
  // A record timed by the clock rather than a stamp reports FromStamp() as false.
  EXPECT_FALSE(decoder.Records(1).time.FromStamp());
  EXPECT_EQ(ChannelValue(decoder.Records(1), 0), 7);
  EXPECT_EQ(ChannelValue(decoder.Records(2), 0), 8);
}

// 0x0000018BC0DB1234 ms: 2023-11-12 00:07:44 UTC, with a FEND and a FESC among its bytes.
constexpr std::uint64_t kStampMillis = 0x0000018BC0DB1234;

TEST(ReceptionStampTest, StampsOnlyTheNextRecord) {
  FixedTimeSource clock;
  Decoder decoder(&clock);
  const Bytes stream = Join({Kiss(StampFrame(kStampMillis)), Kiss(Beacon()), Kiss(Beacon())});
  // The stamp frame gives a false result of its own and is counted under command 9. Only the
  // beacon right after it takes its time.
  EXPECT_EQ(Feed(decoder, stream), (std::vector<bool>{false, true, true}));
  ASSERT_EQ(decoder.RecordCount(), 2);
  const TimePoint stamp{std::chrono::milliseconds(kStampMillis)};
  EXPECT_EQ(decoder.Records(1).time, RecordTime(stamp.time_since_epoch().count(), true));
  EXPECT_EQ(clock.Text(decoder.Records(1).time), "2023-11-12 00:07:44");
  // The second beacon falls back to the clock's time.
  EXPECT_EQ(decoder.Records(2).time, RecordTime(1394014530000, false));
  EXPECT_EQ(clock.Text(decoder.Records(2).time), "2014-03-05 10:15:30");
  EXPECT_EQ(decoder.Counts().rejected_command9, 1);
}

TEST(ReceptionStampTest, FramesThatDoNotStamp) {
  struct Case {
    std::string name;
    Bytes stream;
  };
  Bytes nine_bytes = StampFrame(kStampMillis);
  nine_bytes.push_back(0);
  Bytes seven_bytes = StampFrame(kStampMillis);
  seven_bytes.pop_back();
  // A stamp needs exactly 8 data bytes, and it is lost if any other frame, rejected or too short,
  // comes before the next beacon.
  const std::vector<Case> cases = {
      {"NineDataBytes", Join({Kiss(nine_bytes), Kiss(Beacon())})},
      {"SevenDataBytes", Join({Kiss(seven_bytes), Kiss(Beacon())})},
      {"RejectedFrameBetween",
       Join({Kiss(StampFrame(kStampMillis)), Kiss(Beacon("DL0ABC")), Kiss(Beacon())})},
      {"ShortFrameBetween", Join({Kiss(StampFrame(kStampMillis)), Kiss({0x00}), Kiss(Beacon())})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixedTimeSource clock;
    Decoder decoder(&clock);
    Feed(decoder, c.stream);
    ASSERT_EQ(decoder.RecordCount(), 1);
    EXPECT_EQ(clock.Text(decoder.Records(1).time), "2014-03-05 10:15:30");
    EXPECT_FALSE(decoder.Records(1).time.FromStamp());
  }
}

// Stamps a record time can show are used; the others give the decode time and are counted.
TEST(ReceptionStampTest, RangeEdges) {
  struct Case {
    std::uint64_t millis;
    std::string timestamp;
    std::int64_t out_of_range;
  };
  // 253402300799999 ms is the last millisecond of 9999, the last stamp that is used; one more
  // millisecond falls back to the decode time and is counted as out of range.
  const Case cases[] = {
      {0, "1970-01-01 00:00:00", 0},
      {253402300799999, "9999-12-31 23:59:59", 0},
      {253402300800000, "2014-03-05 10:15:30", 1},
      {0xFFFFFFFFFFFFFFFF, "2014-03-05 10:15:30", 1},  // one millisecond before 1970
      {0x8000000000000000, "2014-03-05 10:15:30", 1},
      {0x7FFFFFFFFFFFFFFF, "2014-03-05 10:15:30", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.millis);
    FixedTimeSource clock;
    Decoder decoder(&clock);
    Feed(decoder, Join({Kiss(StampFrame(c.millis)), Kiss(Beacon())}));
    ASSERT_EQ(decoder.RecordCount(), 1);
    EXPECT_EQ(clock.Text(decoder.Records(1).time), c.timestamp);
    EXPECT_EQ(decoder.Records(1).time.FromStamp(), c.out_of_range == 0);
    // Each unusable stamp is counted once, and its beacon is still recorded.
    EXPECT_EQ(decoder.Counts().stamps_out_of_range, c.out_of_range);
    EXPECT_EQ(decoder.Counts().rejected_command9, 1);
  }
}

TEST(RecordStoreTest, GrowsPastTenThousandAndStartsAgain) {
  FixedTimeSource clock;
  Decoder decoder(&clock);
  Bytes stream;
  // 10001 beacons, one more than 10000, each carrying its index as channel 0 so the records' order
  // can be checked.
  for (std::uint32_t i = 1; i <= 10001; ++i) {
    const Bytes k = Kiss(Beacon("ORIBI2", kSsid0, 0, i));
    stream.insert(stream.end(), k.begin(), k.end());
  }
  Feed(decoder, stream);
  ASSERT_EQ(decoder.RecordCount(), 10001);
  EXPECT_EQ(ChannelValue(decoder.Records(1), 0), 1);
  EXPECT_EQ(ChannelValue(decoder.Records(10000), 0), 10000);
  EXPECT_EQ(ChannelValue(decoder.Records(10001), 0), 10001);
  EXPECT_EQ(decoder.Counts().records_appended, 10001);

  // StartBatch empties the store, and the next record is numbered 1 again.
  decoder.StartBatch();
  EXPECT_EQ(decoder.RecordCount(), 0);
  Feed(decoder, Kiss(Beacon("ORIBI2", kSsid0, 0, 42)));
  ASSERT_EQ(decoder.RecordCount(), 1);
  EXPECT_EQ(ChannelValue(decoder.Records(1), 0), 42);
}

TEST(RecordStoreTest, AppendAfterResetHoldsOnlyTheNewBeacon) {
  RecordStore store;
  FrameBytes frame{};
  PutU32(frame, 30, 5);
  // A nonzero value is put in the frame, so that leftover data after Reset would show.
  store.Append(frame, RecordTime(1394014530000, true));
  store.Reset();
  EXPECT_EQ(store.RecordCount(), 0);
  // Append returns the stored record itself: the same object that Records(1) gives.
  const TelemetryRecord& fresh = store.Append(FrameBytes{}, RecordTime(7, false));
  EXPECT_EQ(store.RecordCount(), 1);
  EXPECT_EQ(&fresh, &store.Records(1));
  EXPECT_EQ(fresh.time, RecordTime(7, false));
  // Channel 3 reads 0 from the new zero frame, with nothing left over from before Reset.
  EXPECT_EQ(ChannelValue(fresh, 3), 0);
}

TEST(HeadingStateTest, CarriedAcrossStreamsAndBatchesFromZeroAtStart) {
  FixedTimeSource clock;
  Decoder decoder(&clock);
  // The heading starts at 0, and a (0,0) reading gives that starting value.
  Feed(decoder, Kiss(WithMag(Beacon(), 0, 0)));
  ASSERT_EQ(decoder.RecordCount(), 1);
  EXPECT_EQ(ChannelValue(decoder.Records(1), 30), 0);

  Feed(decoder, Kiss(WithMag(Beacon(), -1, 0)));
  // X=-1, Y=0 gives a heading of 180.
  EXPECT_EQ(ChannelValue(decoder.Records(2), 30), 180);

  decoder.StartBatch();
  // The reader's escape state is cleared, as when a new stream starts, so the next frame is read
  // afresh.
  decoder.Reader().ClearEscapePending();
  Feed(decoder, Kiss(WithMag(Beacon(), 0, 0)));
  ASSERT_EQ(decoder.RecordCount(), 1);
  // The (0,0) reading after StartBatch gives 180, not 0: the last heading carries over across
  // batches.
  EXPECT_EQ(ChannelValue(decoder.Records(1), 30), 180);
  EXPECT_EQ(decoder.LastHeading(), 180);
}

}  // namespace
}  // namespace oribi2
