// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/channel_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "decoding/channel_table.h"
#include "exports/number_text.h"
#include "support/frames.h"

namespace oribi2 {
namespace {

using testing::PutU16;
using testing::PutU32;

// Wraps the array returned by ChannelValues so that tests can index .values.
struct Filled {
  std::array<double, kChannelCount> values;
};

// The channel values of the beacon in `frame`, as its record gives them.
Filled Fill(const FrameBytes& frame, double& last_heading) {
  // last_heading goes into BeaconRecord by reference, so a sequence of Fill calls carries the
  // heading from one beacon to the next.
  return {ChannelValues(BeaconRecord(frame, RecordTime(), last_heading))};
}

// Starts from a heading of 0 for tests that check a single beacon.
Filled Fill(const FrameBytes& frame) {
  double last_heading = 0;
  return Fill(frame, last_heading);
}

// The heading as the formula is written, with its constant for pi.
double Heading(double base, double x, double y) {
  // Uses the decoder's formula and pi constant, so the results compare equal to the bit.
  // Heading(90, 10, 10) is 44.999999983, not 45.
  return base - (std::atan(x / y) * 180) / 3.14159265242;
}

TEST(ChannelValuesTest, BatteryVoltageFigures) {
  struct Case {
    int raw;
    double formula;
    double printed;
    const char* fixed;
  };
  // 0x1234 is 4660, and 4660 * 0.010101 = 47.07066, so the value is 9.779749 - 47.07066 =
  // -37.290911, printed as "-37.29". Raw 0 leaves the offset 9.779749, printed as "9.78".
  const Case cases[] = {
      {0x1234, 9.779749 - 4660 * 0.010101, -37.290911, "-37.29"},
      {572, 9.779749 - 572 * 0.010101, 4.001977, "4.00"},
      {0, 9.779749, 9.779749, "9.78"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    FrameBytes frame{};
    PutU16(frame, 36, c.raw);
    const double v = Fill(frame).values[5];
    EXPECT_DOUBLE_EQ(v, c.formula);
    EXPECT_NEAR(v, c.printed, 5e-7);
    // FixedText rounds to two decimals, using '.' as the separator.
    EXPECT_EQ(FixedText(v, '.'), c.fixed);
  }
}

// A raw value just above offset / scale goes negative: 695.416728 - 1281 * 0.543156 = -0.366108,
// while 1280 gives 0.177048.
TEST(ChannelValuesTest, CurrentsCanBeNegative) {
  FrameBytes frame{};
  PutU16(frame, 40, 1281);
  PutU16(frame, 42, 1280);
  const auto v = Fill(frame).values;
  EXPECT_DOUBLE_EQ(v[7], 695.416728 - 1281 * 0.543156);
  EXPECT_NEAR(v[7], -0.366108, 5e-7);
  EXPECT_NEAR(v[8], 0.177048, 5e-7);
  EXPECT_EQ(FixedText(v[7], '.'), "-0.37");
}

// Every channel at once, each from its own distinct raw value, so that a channel reading the
// wrong position, reader or calibration shows up.
TEST(ChannelValuesTest, EveryChannelFromItsOwnPlace) {
  FrameBytes frame{};
  PutU32(frame, 21, 0x01020304);
  PutU32(frame, 25, 0x05060708);
  frame[28] = 0xF9;  // position 29, a byte: never signed
  PutU32(frame, 30, 0x0A0B0C0D);
  PutU16(frame, 34, 0x8001);  // U16: not signed
  // Channels 5 to 16 sit at positions 36, 38, ..., 58 with raw 1000 + 111 * ch, from 1555 at
  // position 36 to 2776 at position 58.
  for (int ch = 5; ch <= 16; ++ch) PutU16(frame, 36 + 2 * (ch - 5), 1000 + 111 * ch);
  // PutU16 stores the two's-complement bits of -1234, so the signed reading is -1234 and channel
  // 17 is -12.34.
  PutU16(frame, 60, -1234);
  PutU16(frame, 62, 2345);
  PutU32(frame, 64, 0x0E0F1011);
  PutU32(frame, 68, 0x12131415);
  frame[71] = 0xFE;  // position 72
  // Raw -3, 4, 12 scale to -30, 40, 120, so the field strength is sqrt(16900) = 130. Since y > 0,
  // the heading takes the 90 branch.
  PutU16(frame, 73, -3);
  PutU16(frame, 75, 4);
  PutU16(frame, 77, 12);
  // The gyroscope fields take the signed extremes, giving -32.768 and 32.767.
  PutU16(frame, 79, -32768);
  PutU16(frame, 81, 32767);
  PutU16(frame, 83, 1);
  PutU16(frame, 85, -1);
  const auto v = Fill(frame).values;

  // Must match the raw values written for channels 5 to 16 above.
  auto raw = [](int ch) { return static_cast<double>(1000 + 111 * ch); };
  const double expected[kChannelCount] = {
      0x01020304,
      0x05060708,
      0xF9,
      0x0A0B0C0D,
      0x8001,
      9.779749 - raw(5) * 0.010101,
      34.878716 - raw(6) * 0.035843,
      695.416728 - raw(7) * 0.543156,
      695.416728 - raw(8) * 0.543156,
      34.878716 - raw(9) * 0.035843,
      695.416728 - raw(10) * 0.543156,
      695.416728 - raw(11) * 0.543156,
      8.723841 - raw(12) * 0.009124,
      528.509296 - raw(13) * 0.543119,
      528.509296 - raw(14) * 0.543119,
      4636.008505 - raw(15) * 5.431053,
      5285.092963 - raw(16) * 5.431194,
      -1234.0 / 100,
      2345.0 / 100,
      0x0E0F1011,
      0x12131415,
      0xFE,
      -30,
      40,
      120,
      -32768.0 / 1000,
      32767.0 / 1000,
      1.0 / 1000,
      -1.0 / 100,
      std::sqrt((900.0 + 1600.0) + 14400.0),
      Heading(90, -30, 40),
  };
  for (int ch = 0; ch < kChannelCount; ++ch) {
    // Evaluated in the same order and precision, so the values match to the bit.
    EXPECT_EQ(v[static_cast<std::size_t>(ch)], expected[ch]) << "channel " << ch;
  }
}

// Counter channels 0, 1, 3, 19 and 20 read all-ones as 4294967295, and IntegerText prints all ten
// digits.
TEST(ChannelValuesTest, CountersKeepValuesOf2To31AndMore) {
  FrameBytes frame{};
  for (int pos : {21, 25, 30, 64, 68}) PutU32(frame, pos, 0xFFFFFFFF);
  const auto v = Fill(frame).values;
  for (int ch : {0, 1, 3, 19, 20}) {
    EXPECT_EQ(v[static_cast<std::size_t>(ch)], 4294967295.0) << "channel " << ch;
    EXPECT_EQ(IntegerText(v[static_cast<std::size_t>(ch)]), "4294967295");
  }
  // With only the top bit set, channel 0 reads 2147483648, showing that the top bit is not taken
  // as a sign.
  PutU32(frame, 21, 0x80000000);
  EXPECT_EQ(Fill(frame).values[0], 2147483648.0);
}

// Raw 3, 4, 0 become 30, 40, 0, and the field strength is exactly 50.
TEST(ChannelValuesTest, MagnetometerAndFieldStrength) {
  FrameBytes frame{};
  PutU16(frame, 73, 3);
  PutU16(frame, 75, 4);
  PutU16(frame, 77, 0);
  auto v = Fill(frame).values;
  EXPECT_EQ(v[22], 30);
  EXPECT_EQ(v[23], 40);
  EXPECT_EQ(v[24], 0);
  EXPECT_EQ(v[29], 50);
  EXPECT_EQ(IntegerText(v[29]), "50");

  // Z is read signed: raw -3 gives -30.
  PutU16(frame, 77, -3);
  EXPECT_EQ(Fill(frame).values[24], -30);
}

// Covers the four quadrants and the four axes. The diagonals are off a whole degree by about
// 1.7e-8 because of the pi constant, yet IntegerText still prints whole degrees.
TEST(ChannelValuesTest, Headings) {
  struct Case {
    int x, y;  // raw; stored values are ten times these
    double expected;
    double printed;
    const char* integer;
  };
  const Case cases[] = {
      {0, 1, 90, 90, "90"},
      {1, 1, Heading(90, 10, 10), 44.999999983, "45"},
      {-1, 1, Heading(90, -10, 10), 135.000000017, "135"},
      {-1, -1, Heading(270, -10, -10), 224.999999983, "225"},
      {1, -1, Heading(270, 10, -10), 315.000000017, "315"},
      {0, -1, 270, 270, "270"},
      {1, 0, 0, 0, "0"},
      {-1, 0, 180, 180, "180"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    FrameBytes frame{};
    PutU16(frame, 73, c.x);
    PutU16(frame, 75, c.y);
    // Starting at 123 shows any case that leaves the heading unset.
    double last_heading = 123;
    const double v = Fill(frame, last_heading).values[30];
    EXPECT_DOUBLE_EQ(v, c.expected);
    EXPECT_NEAR(v, c.printed, 1e-9);
    EXPECT_EQ(last_heading, v);
    EXPECT_EQ(IntegerText(v), c.integer);
  }
}

// An all-zero frame has X and Y both zero, so it only repeats the carried heading: first the
// initial 0, then the 180 set by the west beacon (x = -1, y = 0).
TEST(ChannelValuesTest, NoHeadingRepeatsTheLastOne) {
  FrameBytes none{};
  double last_heading = 0;
  EXPECT_EQ(Fill(none, last_heading).values[30], 0);

  FrameBytes west{};
  PutU16(west, 73, -1);
  EXPECT_EQ(Fill(west, last_heading).values[30], 180);
  EXPECT_EQ(Fill(none, last_heading).values[30], 180);
  EXPECT_EQ(last_heading, 180);
}

// Every label is 19 characters padded with trailing spaces, and the display class is either whole
// numbers or two decimals.
TEST(ChannelTableTest, LabelsUnitsAndDisplay) {
  struct Row {
    const char* label;
    const char* unit;
    DisplayClass display;
  };
  constexpr auto I = DisplayClass::kInteger;
  constexpr auto F = DisplayClass::kFixed2;
  const Row rows[kChannelCount] = {
      {"tickcount _hi      ", "", I},      {"tickcount_low      ", "", I},
      {"current mode       ", "", I},      {"heap free          ", "", I},
      {"low voltage count  ", "", I},      {"Battery Voltage    ", "V", F},
      {"Array X Voltage    ", "V", F},     {"Array X+ Current   ", "mA", F},
      {"Array X- Current   ", "mA", F},    {"Array Y Voltage    ", "V", F},
      {"Array Y+ Current   ", "mA", F},    {"Array Y- Current   ", "mA", F},
      {"Array Z Voltage    ", "V", F},     {"Array Z+ Current   ", "mA", F},
      {"Array Z- Current   ", "mA", F},    {"3V3 Bus Current    ", "mA", F},
      {"5V Bus Current     ", "mA", F},    {"Battery Temp       ", "C", F},
      {"Radio Temp         ", "C", F},     {"last seen seq no.  ", "", I},
      {"next beacon enabled", "", I},      {"Antenna Status     ", "", I},
      {"Magnetometer X     ", "nT", I},    {"Magnetometer Y     ", "nT", I},
      {"Magnetometer Z     ", "nT", I},    {"Gyroscope X        ", "deg/s", F},
      {"Gyroscope Y        ", "deg/s", F}, {"Gyroscope Z        ", "deg/s", F},
      {"IMU Temp           ", "C", F},     {"calc. mag. field F ", "nT", I},
      {"heading            ", "deg", I},
  };
  // Only channel 20, "next beacon enabled", fills all 19 characters without padding.
  int without_trailing_space = 0;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    SCOPED_TRACE(ch);
    const ChannelInfo& info = Channel(ch);
    EXPECT_EQ(info.label, rows[ch].label);
    EXPECT_EQ(info.label.size(), 19u);
    EXPECT_EQ(info.unit, rows[ch].unit);
    EXPECT_EQ(info.display, rows[ch].display);
    if (info.label.back() != ' ') ++without_trailing_space;
  }
  EXPECT_EQ(Channel(20).label, "next beacon enabled");
  EXPECT_EQ(without_trailing_space, 1);
}

}  // namespace
}  // namespace oribi2
