// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/frame_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oribi2 {
namespace {

// Keeps every text passed to ShowInformation in order, so tests can compare the whole list.
class RecordingSink : public MessageSink {
 public:
  void ShowInformation(std::string_view text) override { messages.emplace_back(text); }
  std::vector<std::string> messages;
};

// start and end are 1-based positions, end_after is what end holds after the call, and message
// says whether the sink should get the range error.
struct AssemblyCase {
  std::string name;
  std::vector<std::uint8_t> bytes;  // index 1 is bytes[0]
  std::int32_t start;
  std::int32_t end;
  std::int16_t unsigned_flag;
  double expected;
  std::int32_t end_after;
  bool message;

  // Failure messages name the case rather than dump its bytes.
  friend void PrintTo(const AssemblyCase& c, std::ostream* out) { *out << c.name; }
};

class BytesToNumberTest : public ::testing::TestWithParam<AssemblyCase> {};

// start and end are copied because BytesToNumber takes them by reference and may rewrite end;
// start must come back unchanged.
TEST_P(BytesToNumberTest, Assembles) {
  const AssemblyCase& c = GetParam();
  RecordingSink sink;
  std::int32_t start = c.start;
  std::int32_t end = c.end;
  EXPECT_EQ(BytesToNumber(c.bytes, start, end, c.unsigned_flag, &sink), c.expected);
  EXPECT_EQ(end, c.end_after);
  EXPECT_EQ(start, c.start);
  if (c.message) {
    EXPECT_EQ(sink.messages,
              std::vector<std::string>{"Start record can not be greater then End record...!"});
  } else {
    EXPECT_TRUE(sink.messages.empty());
  }
}

// The bytes are little-endian: 0x34, 0x12 give 0x1234 = 4660. Only a flag of 0 reads as signed,
// and a single byte is never signed. An end of zero or below becomes the array length, so {0x34,
// 0x12, 0x01} from 2 gives 0x0112 with end 3. A start above end, or a negative start, gives -1 and
// a message; a start of 0 or an end past the array gives 0 silently.
INSTANTIATE_TEST_SUITE_P(
    Contract, BytesToNumberTest,
    ::testing::Values(
        AssemblyCase{"LittleEndianSigned", {0x34, 0x12}, 1, 2, 0, 4660, 2, false},
        AssemblyCase{"LittleEndianUnsigned", {0x34, 0x12}, 1, 2, 1, 4660, 2, false},
        AssemblyCase{"TopByteSigned", {0x00, 0x80}, 1, 2, 0, -32768, 2, false},
        AssemblyCase{"TopByteUnsigned", {0x00, 0x80}, 1, 2, 1, 32768, 2, false},
        AssemblyCase{"AnyNonZeroFlagIsUnsigned", {0x00, 0x80}, 1, 2, -1, 32768, 2, false},
        AssemblyCase{"OneByteNeverSigned", {0xFF}, 1, 1, 0, 255, 1, false},
        AssemblyCase{"OneByteUnsigned", {0xFF}, 1, 1, 1, 255, 1, false},
        AssemblyCase{"OneByteInsideLongerArray", {0x01, 0xFF}, 2, 2, 0, 255, 2, false},
        AssemblyCase{
            "FourBytesUnsigned", {0xFF, 0xFF, 0xFF, 0xFF}, 1, 4, 1, 4294967295.0, 4, false},
        AssemblyCase{"FourBytesSigned", {0xFF, 0xFF, 0xFF, 0xFF}, 1, 4, 0, -1, 4, false},
        AssemblyCase{"EndZeroIsUpperBound", {0x34, 0x12}, 1, 0, 0, 4660, 2, false},
        AssemblyCase{"NegativeEndIsUpperBound", {0x34, 0x12, 0x01}, 2, -7, 1, 0x0112, 3, false},
        AssemblyCase{"StartAboveEnd", {0x34, 0x12}, 3, 2, 0, -1, 2, true},
        AssemblyCase{"NegativeStart", {0x34, 0x12}, -1, 2, 0, -1, 2, true},
        AssemblyCase{"StartAboveReplacedEnd", {0x34, 0x12}, 3, 0, 0, -1, 2, true},
        AssemblyCase{"StartZeroIsOutsideTheArray", {0x34, 0x12}, 0, 2, 0, 0, 2, false},
        AssemblyCase{"EndBeyondTheArray", {0x34, 0x12}, 1, 3, 0, 0, 3, false}),
    [](const auto& info) { return info.param.name; });

// With no sink the invalid range still gives -1.
TEST(BytesToNumberTest, InvalidRangeWithoutSinkStillGivesMinusOne) {
  const std::uint8_t bytes[] = {1, 2};
  std::int32_t start = 2;
  std::int32_t end = 1;
  EXPECT_EQ(BytesToNumber(bytes, start, end, 0), -1);
}

// A 40000-byte range gives 0 and no message.
TEST(BytesToNumberTest, RangeTooLongForA16BitIndexGivesZero) {
  const std::vector<std::uint8_t> bytes(40000, 0);
  RecordingSink sink;
  std::int32_t start = 1;
  std::int32_t end = 40000;
  EXPECT_EQ(BytesToNumber(bytes, start, end, 1, &sink), 0);
  EXPECT_TRUE(sink.messages.empty());
}

struct Reader16Case {
  std::uint8_t hi, lo;
  std::int32_t u16;
  std::int16_t s16;
};

// ReadU16 and ReadS16 are big-endian, unlike BytesToNumber. 0x80, 0x00 read as 32768 unsigned and
// -32768 signed.
TEST(FrameReadersTest, SixteenBitReadersAreBigEndian) {
  const Reader16Case cases[] = {
      {0x12, 0x34, 4660, 4660},   {0xFF, 0xFF, 65535, -1}, {0x80, 0x00, 32768, -32768},
      {0x7F, 0xFF, 32767, 32767}, {0x00, 0x00, 0, 0},      {0x02, 0x3C, 572, 572},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << int{c.hi} << " " << int{c.lo});
    FrameBytes frame{};
    // Index 35 is position 36.
    frame[35] = c.hi;  // position 36
    frame[36] = c.lo;
    EXPECT_EQ(ReadU16(frame, 36), c.u16);
    EXPECT_EQ(ReadS16(frame, 36), c.s16);
  }
}

// 0x80000000 and 0xFFFFFFFF must not come back negative.
TEST(FrameReadersTest, U32KeepsTheFullUnsignedRange) {
  struct Case {
    std::array<std::uint8_t, 4> bytes;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x01, 0x00}, 256u},        {{0x12, 0x34, 0x56, 0x78}, 0x12345678u},
      {{0x7F, 0xFF, 0xFF, 0xFF}, 2147483647u}, {{0x80, 0x00, 0x00, 0x00}, 2147483648u},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 4294967295u},
  };
  for (const auto& c : cases) {
    FrameBytes frame{};
    // Copies to indices 20 to 23, which are positions 21 to 24.
    std::copy(c.bytes.begin(), c.bytes.end(), frame.begin() + 20);  // positions 21 to 24
    EXPECT_EQ(ReadU32(frame, 21), c.expected);
  }
}

// Indices 508 to 511 are positions 509 to 512. ReadU16 and ReadS16 at 511 read indices 510 and
// 511.
TEST(FrameReadersTest, ReadersReachTheLastPositions) {
  FrameBytes frame{};
  frame[508] = 0x01;
  frame[509] = 0x02;
  frame[510] = 0x03;
  frame[511] = 0x04;
  EXPECT_EQ(ReadU32(frame, 509), 0x01020304u);
  EXPECT_EQ(ReadU16(frame, 511), 0x0304);
  EXPECT_EQ(ReadS16(frame, 511), 0x0304);
}

}  // namespace
}  // namespace oribi2
