// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/channel_values.h"
#include "decoding/kiss_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "decoding/byte_source.h"
#include "loggen/log_generator.h"
#include "support/frames.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

using testing::Bytes;
using testing::FixedTimeSource;

// What a decoder made of a stream: its records and how it judged the frames.
struct Record {
  std::int64_t millis;
  bool from_stamp;
  std::array<double, kChannelCount> values;
  bool operator==(const Record&) const = default;
};
void PrintTo(const Record& r, std::ostream* os) {
  *os << r.millis << (r.from_stamp ? " stamped" : "") << " ch0 " << r.values[0];
}
struct Outcome {
  std::vector<Record> records;
  AcceptanceCounts counts;
};

Outcome Collect(const Decoder& decoder) {
  Outcome o;
  for (std::int64_t i = 1; i <= decoder.RecordCount(); ++i) {
    const TelemetryRecord& r = decoder.Records(i);
    o.records.push_back({r.time.Millis(), r.time.FromStamp(), ChannelValues<kChannelCount>(r)});
  }
  o.counts = decoder.Counts();
  return o;
}

// The stream read whole by the file reader. A frame cut off by the stream's end is left out of
// the counts: bytes that arrive in pieces have no end, that frame is still in progress.
Outcome Whole(const Bytes& stream) {
  FixedTimeSource time;
  Decoder decoder(&time);
  MemorySource source(stream);
  do {
    const FrameStatus status = decoder.Reader().ReadFrame(source);
    if (status == FrameStatus::kComplete) decoder.AcceptFrame(status);
  } while (!source.EndReached());
  return Collect(decoder);
}

// The stream handed over at the given piece lengths, cycled.
Outcome InPieces(const Bytes& stream, const std::vector<std::size_t>& lengths) {
  FixedTimeSource time;
  Decoder decoder(&time);
  KissStream kiss(decoder);
  std::size_t at = 0;
  for (std::size_t i = 0; at < stream.size(); ++i) {
    const std::size_t n = std::min(lengths[i % lengths.size()], stream.size() - at);
    // A copy of its own, so that reading past the piece shows up under the sanitizers.
    const Bytes piece(stream.begin() + static_cast<long>(at),
                      stream.begin() + static_cast<long>(at + n));
    kiss.Feed(piece, [](bool) {});
    at += n;
  }
  EXPECT_EQ(kiss.Offset(), static_cast<std::int64_t>(stream.size()));
  return Collect(decoder);
}

void ExpectSame(const Outcome& got, const Outcome& want) {
  EXPECT_EQ(got.records, want.records);
  EXPECT_EQ(got.counts.frames_read, want.counts.frames_read);
  EXPECT_EQ(got.counts.records_appended, want.counts.records_appended);
  EXPECT_EQ(got.counts.Rejected(), want.counts.Rejected());
  EXPECT_EQ(got.counts.rejected_malformed, want.counts.rejected_malformed);
  EXPECT_EQ(got.counts.rejected_too_short, want.counts.rejected_too_short);
}

// Damaged framing, escapes in payloads, stamps, other stations, a frame over 512 bytes.
Bytes AwkwardPass() {
  loggen::PassOptions options;
  options.beacons = 12;
  options.awkward = true;
  options.timestamps = true;
  options.other_stations = true;
  return loggen::GeneratePass(options);
}

TEST(KissStreamTest, SplitAtEveryByteReadsAsTheWholeStream) {
  const Bytes stream = AwkwardPass();
  const Outcome whole = Whole(stream);
  ASSERT_GT(whole.records.size(), 5u);
  for (std::size_t split = 1; split < stream.size(); ++split) {
    SCOPED_TRACE("split at " + std::to_string(split));
    ExpectSame(InPieces(stream, {split, stream.size()}), whole);
    if (::testing::Test::HasFailure()) return;
  }
}

struct PieceCase {
  const char* name;
  std::vector<std::size_t> lengths;
};
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class KissStreamPiecesTest : public ::testing::TestWithParam<PieceCase> {};

// One byte at a time puts every FESC at the end of a piece; long pieces hold several frames.
TEST_P(KissStreamPiecesTest, ReadsAsTheWholeStream) {
  const Bytes stream = AwkwardPass();
  ExpectSame(InPieces(stream, GetParam().lengths), Whole(stream));
}

INSTANTIATE_TEST_SUITE_P(Kiss, KissStreamPiecesTest,
                         ::testing::Values(PieceCase{"OneByte", {1}}, PieceCase{"TwoBytes", {2}},
                                           PieceCase{"Primes", {3, 5, 7, 11, 13}},
                                           PieceCase{"SeveralFramesAPiece", {700, 1, 300}},
                                           PieceCase{"Whole", {1u << 30}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KissStreamTest, RandomBytesReadAsTheWholeStream) {
  std::mt19937 rng(19);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Bytes stream(20000);
    // Few byte values, so that FEND, FESC, TFEND and TFESC come often and next to each other.
    std::uniform_int_distribution<int> pick(0, 7);
    const std::uint8_t alphabet[] = {0xC0, 0xDB, 0xDC, 0xDD, 0x00, 0x9E, 0x84, 0x41};
    for (auto& b : stream) b = alphabet[pick(rng)];
    // Random beacons in between, so that records come from random surroundings too.
    for (int k = 0; k < 10; ++k) {
      const Bytes beacon = testing::Kiss(testing::Beacon(static_cast<std::uint32_t>(k)));
      const auto at = static_cast<long>(rng() % (stream.size() - beacon.size()));
      std::copy(beacon.begin(), beacon.end(), stream.begin() + at);
    }
    std::vector<std::size_t> lengths;
    for (int k = 0; k < 50; ++k) lengths.push_back(1 + rng() % 300);
    ExpectSame(InPieces(stream, lengths), Whole(stream));
  }
}

// A source that never sends a FEND: however much arrives, the frame keeps to the fixed buffer
// and only its position counts on.
TEST(KissStreamTest, HundredMegabytesWithoutFendKeepToTheFrameBuffer) {
  static_assert(sizeof(FrameBytes) == 512);
  FixedTimeSource time;
  Decoder decoder(&time);
  KissStream kiss(decoder);
  const Bytes piece(1 << 16, 0x41);
  constexpr std::int64_t kTotal = 100LL << 20;
  int frames = 0;
  for (std::int64_t sent = 0; sent < kTotal; sent += static_cast<std::int64_t>(piece.size())) {
    kiss.Feed(piece, [&](bool) { ++frames; });
  }
  EXPECT_EQ(frames, 0);
  EXPECT_TRUE(kiss.InFrame());
  const Bytes fend{0xC0};
  kiss.Feed(fend, [&](bool appended) {
    ++frames;
    EXPECT_FALSE(appended);
  });
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(decoder.Reader().FramePos(), kTotal);
  EXPECT_EQ(decoder.Reader().FrameLength(), kFrameBufferSize);
  EXPECT_EQ(decoder.RecordCount(), 0);
}

}  // namespace
}  // namespace oribi2
