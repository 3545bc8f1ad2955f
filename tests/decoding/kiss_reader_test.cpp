// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/kiss_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/frames.h"

namespace oribi2 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Kiss;

constexpr std::uint8_t C0 = kFend;
constexpr std::uint8_t DB = kFesc;
constexpr std::uint8_t DC = kTfend;
constexpr std::uint8_t DD = kTfesc;

struct ReadResult {
  FrameStatus status;
  Bytes bytes;  // positions 1 to FrameLength()
  bool malformed;
};

// Hands the bytes out in blocks of a few bytes, as a file does at its buffer's edges, so that
// frames and escapes are split between blocks.
class ChunkedSource final : public ByteSource {
 public:
  ChunkedSource(const Bytes& bytes, std::size_t block) : bytes_(bytes), block_(block) {}

 private:
  bool Refill() override {
    if (next_ == bytes_.size()) return false;
    const std::size_t n = std::min(block_, bytes_.size() - next_);
    // A copy of its own, so that reading past the block shows up under the sanitizers.
    current_.assign(bytes_.begin() + static_cast<long>(next_),
                    bytes_.begin() + static_cast<long>(next_ + n));
    current_.shrink_to_fit();
    next_ += n;
    pos_ = current_.data();
    end_ = current_.data() + current_.size();
    return true;
  }

  const Bytes& bytes_;
  std::size_t block_;
  std::size_t next_ = 0;
  Bytes current_;
};

// Reads the whole stream as the decode run does and keeps every frame handed on. A block size
// of 0 hands the stream over in one piece.
std::vector<ReadResult> ReadAll(KissReader& reader, const Bytes& stream, std::size_t block = 0) {
  MemorySource whole(stream);
  ChunkedSource chunked(stream, block);
  ByteSource& src = block == 0 ? static_cast<ByteSource&>(whole) : chunked;
  std::vector<ReadResult> frames;
  do {
    const FrameStatus status = reader.ReadFrame(src);
    if (status == FrameStatus::kSkipped) {
      EXPECT_TRUE(src.EndReached()) << "Skipped only at the end of the stream";
      continue;
    }
    const auto& buf = reader.FrameBuffer();
    EXPECT_LE(reader.FrameLength(), kFrameBufferSize);
    frames.push_back(
        {status, Bytes(buf.begin(), buf.begin() + reader.FrameLength()), reader.Malformed()});
    if (status == FrameStatus::kComplete && reader.FrameLength() < kFrameBufferSize) {
      EXPECT_EQ(buf[static_cast<std::size_t>(reader.FrameLength())], kFend)
          << "closing FEND after the last data byte";
    }
  } while (!src.EndReached());
  return frames;
}

constexpr std::uint8_t A = 'A';
constexpr std::uint8_t B = 'B';

struct Expected {
  FrameStatus status;
  Bytes bytes;  // not compared for malformed frames: their contents are never used
  bool malformed = false;
};

struct FramingCase {
  std::string name;
  Bytes stream;
  std::vector<Expected> frames;

  // Failure messages name the case rather than dump its bytes.
  friend void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }
};

constexpr auto kComplete = FrameStatus::kComplete;
constexpr auto kCutOff = FrameStatus::kCutOff;

class FramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, YieldsTheFrames) {
  const FramingCase& c = GetParam();
  for (std::size_t block : {0, 1, 2, 3}) {
    SCOPED_TRACE("block " + std::to_string(block));
    KissReader reader;
    const auto got = ReadAll(reader, c.stream, block);
    ASSERT_EQ(got.size(), c.frames.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      EXPECT_EQ(got[i].status, c.frames[i].status);
      EXPECT_EQ(got[i].malformed, c.frames[i].malformed);
      if (!c.frames[i].malformed) {
        EXPECT_EQ(got[i].bytes, c.frames[i].bytes);
      }
    }
    if (!c.stream.empty() && c.stream.back() == C0) {
      EXPECT_FALSE(reader.EscapePending());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kiss, FramingTest,
    ::testing::Values(
        FramingCase{"OneFrame", {C0, 1, 2, C0}, {{kComplete, {1, 2}}}},
        FramingCase{
            "SharedFend", {C0, 0, A, C0, 0, B, C0}, {{kComplete, {0, A}}, {kComplete, {0, B}}}},
        FramingCase{"LeadingJunkIsAFrameOfItsOwn",
                    {0x41, 0x42, C0, 0, A, C0},
                    {{kComplete, {0x41, 0x42}}, {kComplete, {0, A}}}},
        FramingCase{
            "OnlyTrailingFend", {0, A, C0, 0, B, C0}, {{kComplete, {0, A}}, {kComplete, {0, B}}}},
        FramingCase{"RunsOfFendsMakeNoFrame",
                    {C0, C0, A, C0, C0, C0, B, C0, C0},
                    {{kComplete, {A}}, {kComplete, {B}}}},
        FramingCase{"OnlyFends", {C0, C0, C0}, {}}, FramingCase{"EmptyStream", {}, {}},
        FramingCase{
            "EscapedC0AndDb", {C0, 1, DB, DC, 2, DB, DD, 3, C0}, {{kComplete, {1, C0, 2, DB, 3}}}},
        FramingCase{"EscapeAsFirstByte", {C0, DB, DC, 2, C0}, {{kComplete, {C0, 2}}}},
        FramingCase{
            "PayloadHoldingDbDc", {C0, 1, DB, DD, DC, 2, C0}, {{kComplete, {1, DB, DC, 2}}}},
        FramingCase{
            "TfendTfescWithoutFescAreData", {C0, 1, DC, DD, C0}, {{kComplete, {1, DC, DD}}}},
        FramingCase{"FescThenOtherByte",
                    {C0, 1, DB, 0x41, 2, C0, 3, C0},
                    {{kComplete, {}, true}, {kComplete, {3}}}},
        FramingCase{"FescFesc", {C0, 1, DB, DB, DC, 2, C0}, {{kComplete, {}, true}}},
        // The pending escape dies with its frame: the next frame's TFEND is plain data.
        FramingCase{"FescBeforeClosingFend",
                    {C0, 1, 2, DB, C0, DC, 0x41, C0},
                    {{kComplete, {}, true}, {kComplete, {DC, 0x41}}}},
        FramingCase{"LoneFesc", {C0, DB, C0, DD, C0}, {{kComplete, {}, true}, {kComplete, {DD}}}},
        FramingCase{"CutOff", {C0, 1, 2}, {{kCutOff, {1, 2}}}},
        FramingCase{"CutOffAfterFrame", {C0, A, C0, B}, {{kComplete, {A}}, {kCutOff, {B}}}},
        FramingCase{"CutOffAfterFesc", {C0, 1, DB}, {{kCutOff, {}, true}}}),
    [](const auto& info) { return info.param.name; });

TEST(KissReaderTest, EmptyStreamIsSkippedAndEnds) {
  KissReader reader;
  MemorySource src(Bytes{});
  EXPECT_EQ(reader.ReadFrame(src), FrameStatus::kSkipped);
  EXPECT_TRUE(src.EndReached());
}

TEST(KissReaderTest, FrameEndingTheStreamIsCompleteThenSkipped) {
  const Bytes stream{C0, 1, 2, C0};
  KissReader reader;
  MemorySource src(stream);
  EXPECT_EQ(reader.ReadFrame(src), FrameStatus::kComplete);
  EXPECT_FALSE(src.EndReached());
  EXPECT_EQ(reader.LastByte(), C0);
  EXPECT_EQ(reader.ReadFrame(src), FrameStatus::kSkipped);
  EXPECT_TRUE(src.EndReached());
}

TEST(KissReaderTest, LongFrameKeepsItsFirst512Bytes) {
  Bytes frame(600);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
  Bytes stream = Kiss(frame);
  const Bytes next = Kiss({0, 'Z'});
  stream.insert(stream.end(), next.begin(), next.end());

  KissReader reader;
  const auto got = ReadAll(reader, stream);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].status, FrameStatus::kComplete);
  EXPECT_FALSE(got[0].malformed);
  EXPECT_EQ(got[0].bytes, Bytes(frame.begin(), frame.begin() + kFrameBufferSize));
  EXPECT_EQ(got[1].bytes, (Bytes{0, 'Z'}));
}

TEST(KissReaderTest, FramePosCountsBeyondTheBuffer) {
  const Bytes frame(100000, 0x55);
  KissReader reader;
  const Bytes stream = Kiss(frame);
  MemorySource src(stream);
  EXPECT_EQ(reader.ReadFrame(src), FrameStatus::kComplete);
  EXPECT_EQ(reader.FramePos(), 100000);
  EXPECT_EQ(reader.FrameLength(), kFrameBufferSize);
}

TEST(KissReaderTest, EscapePendingAtTheEndIsClearedOnRequest) {
  KissReader reader;
  const Bytes stream{C0, 1, DB};
  MemorySource src(stream);
  EXPECT_EQ(reader.ReadFrame(src), FrameStatus::kCutOff);
  EXPECT_TRUE(reader.EscapePending());
  reader.ClearEscapePending();
  EXPECT_FALSE(reader.EscapePending());
}

// A run that starts right after a stream cut off inside an escape reads its frames as they are.
TEST(KissReaderTest, NextStreamAfterClearedEscapeIsClean) {
  KissReader reader;
  ReadAll(reader, {C0, 1, DB});
  reader.ClearEscapePending();
  const auto got = ReadAll(reader, {C0, DC, 2, C0});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].malformed);
  EXPECT_EQ(got[0].bytes, (Bytes{DC, 2}));
}

// Random frames of every byte value, escaped and separated by runs of FENDs, come back intact.
TEST(KissReaderTest, RandomFramesRoundTrip) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(1, 700);
  std::uniform_int_distribution<int> extra_fends(0, 3);
  // Specials are made frequent so that escapes meet each other and the frame edges.
  const std::uint8_t specials[] = {C0, DB, DC, DD};
  std::vector<Bytes> frames;
  Bytes stream;
  for (int f = 0; f < 300; ++f) {
    Bytes frame(static_cast<std::size_t>(length(rng)));
    for (auto& b : frame) {
      const int r = byte(rng);
      b = r < 64 ? specials[r % 4] : static_cast<std::uint8_t>(r);
    }
    frames.push_back(frame);
    const Bytes kiss = Kiss(frame);
    stream.insert(stream.end(), kiss.begin(), kiss.end());
    stream.insert(stream.end(), static_cast<std::size_t>(extra_fends(rng)), C0);
  }
  for (std::size_t block : {0, 1, 5, 64, 4096}) {
    SCOPED_TRACE("block " + std::to_string(block));
    KissReader reader;
    const auto got = ReadAll(reader, stream, block);
    ASSERT_EQ(got.size(), frames.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      const Bytes& want = frames[i];
      const std::size_t kept = std::min<std::size_t>(want.size(), kFrameBufferSize);
      EXPECT_EQ(got[i].status, FrameStatus::kComplete);
      EXPECT_FALSE(got[i].malformed);
      EXPECT_EQ(got[i].bytes, Bytes(want.begin(), want.begin() + static_cast<long>(kept)))
          << "frame " << i;
    }
  }
}

}  // namespace
}  // namespace oribi2

namespace oribi2 {
namespace {

// Where each frame's first byte lies in the stream, whatever the blocks the stream comes in:
// a frame that opens with an escape starts at its FESC.
TEST(KissReaderTest, FrameStartIsTheOffsetOfTheFirstByteAfterTheFend) {
  const Bytes stream = {A, C0, C0, DB, DC, B, C0, C0, C0, A, B, C0, B};
  for (const std::size_t block : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
    KissReader reader;
    MemorySource whole(stream);
    ChunkedSource chunked(stream, block);
    ByteSource& src = block == 0 ? static_cast<ByteSource&>(whole) : chunked;
    std::vector<std::int64_t> starts;
    do {
      if (reader.ReadFrame(src) != FrameStatus::kSkipped) starts.push_back(reader.FrameStart());
    } while (!src.EndReached());
    EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 3, 9, 12})) << "block " << block;
  }
}

}  // namespace
}  // namespace oribi2
