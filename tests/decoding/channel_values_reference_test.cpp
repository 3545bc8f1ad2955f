// SPDX-License-Identifier: GPL-3.0-or-later
// The channel values that records give, against the values as the decoder computed and stored
// them when a record held all 31: equal to the bit over many random beacons.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "decoding/channel_values.h"
#include "decoding/record_store.h"

namespace oribi2 {
namespace {

// Reads the big-endian 16-bit value whose high byte is at 1-based position pos and low byte at pos
// + 1. For example, 0x12 at index pos - 1 and 0x34 at index pos give 4660.
double U16(const FrameBytes& f, int pos) {
  return f[static_cast<std::size_t>(pos - 1)] << 8 | f[static_cast<std::size_t>(pos)];
}
// The same 16 bits are passed through uint16 and then int16, so they read as two's complement:
// 0xFFFF gives -1 and 0x8000 gives -32768.
double S16(const FrameBytes& f, int pos) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16(f, pos)));
}
// Assembles four bytes from position pos, most significant first, in a uint32. All ones therefore
// stays 4294967295 rather than becoming -1.
double U32(const FrameBytes& f, int pos) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v = v << 8 | f[static_cast<std::size_t>(pos - 1 + k)];
  return v;
}

// The reference: every channel as it was filled in at decoding, formula by formula.
std::array<double, kChannelCount> ReferenceValues(const FrameBytes& f, double& last_heading) {
  // Channels 29 and 30 are computed from the already scaled values in 22 to 24, so they must be
  // filled after them.
  std::array<double, kChannelCount> v{};
  v[0] = U32(f, 21);
  v[1] = U32(f, 25);
  v[2] = f[28];
  v[3] = U32(f, 30);
  v[4] = U16(f, 34);
  // Each calibrated channel is an offset minus the raw value times a scale. For example, raw 572
  // gives 9.779749 - 572 * 0.010101, about 4.001977.
  v[5] = 9.779749 - U16(f, 36) * 0.010101;
  v[6] = 34.878716 - U16(f, 38) * 0.035843;
  v[7] = 695.416728 - U16(f, 40) * 0.543156;
  v[8] = 695.416728 - U16(f, 42) * 0.543156;
  v[9] = 34.878716 - U16(f, 44) * 0.035843;
  v[10] = 695.416728 - U16(f, 46) * 0.543156;
  v[11] = 695.416728 - U16(f, 48) * 0.543156;
  v[12] = 8.723841 - U16(f, 50) * 0.009124;
  v[13] = 528.509296 - U16(f, 52) * 0.543119;
  v[14] = 528.509296 - U16(f, 54) * 0.543119;
  v[15] = 4636.008505 - U16(f, 56) * 5.431053;
  v[16] = 5285.092963 - U16(f, 58) * 5.431194;
  v[17] = S16(f, 60) / 100.0;
  v[18] = S16(f, 62) / 100.0;
  v[19] = U32(f, 64);
  v[20] = U32(f, 68);
  // Position 72 is the single unsigned byte at index 71, and the signed 16-bit fields start at
  // position 73.
  v[21] = f[71];
  v[22] = S16(f, 73) * 10.0;
  v[23] = S16(f, 75) * 10.0;
  v[24] = S16(f, 77) * 10.0;
  v[25] = S16(f, 79) / 1000.0;
  v[26] = S16(f, 81) / 1000.0;
  v[27] = S16(f, 83) / 1000.0;
  v[28] = S16(f, 85) / 100.0;
  // Field strength uses the scaled magnetometer values, so raw 3, 4, 0 become 30, 40, 0 and give
  // 50. The sum is grouped as (x² + y²) + z² so that rounding matches bit for bit.
  const double x = v[22];
  const double y = v[23];
  const double z = v[24];
  v[29] = std::sqrt((x * x + y * y) + z * z);
  // The sign of y picks the base, 90 or 270, and pi is written as 3.14159265242. So x = y = 10
  // gives 44.999999983, not exactly 45.
  if (y > 0) {
    last_heading = 90 - (std::atan(x / y) * 180) / 3.14159265242;
  } else if (y < 0) {
    last_heading = 270 - (std::atan(x / y) * 180) / 3.14159265242;
  } else if (x < 0) {
    last_heading = 180;
  } else if (x > 0) {
    last_heading = 0;
  }
  v[30] = last_heading;
  return v;
}

// Each value from ChannelValue and from ChannelValues is compared through bit_cast. This also
// tells -0.0 from 0.0, which == would accept as equal.
TEST(ChannelValuesReferenceTest, EveryChannelEqualsTheReferenceToTheBit) {
  // The fixed seed makes every run draw the same frames.
  std::mt19937_64 random(18);
  RecordStore store;
  double reference_heading = 0;
  std::int64_t zero_xy = 0;
  std::int64_t compared = 0;
  for (int batch = 0; batch < 3; ++batch) {
    // reference_heading is never reset, so a store whose Reset zeroed its heading would diverge at
    // the first later beacon with X and Y both zero.
    store.Reset();  // the heading carries over batches
    for (int n = 0; n < 100000; ++n) {
      FrameBytes frame{};
      for (auto& b : frame) b = static_cast<std::uint8_t>(random());
      // Often the extremes, and X and Y at zero together or alone.
      const auto draw = random();
      // In one beacon in five, positions 21 to 86 all get one fill byte chosen by draw / 5 % 4.
      // Fill 0x80 gives every signed field -32768 and 0x7F gives 32767.
      if (draw % 5 == 0) {
        const std::uint8_t fill = std::array<std::uint8_t, 4>{0x00, 0xFF, 0x80, 0x7F}[draw / 5 % 4];
        for (int pos = 21; pos <= 86; ++pos) frame[static_cast<std::size_t>(pos - 1)] = fill;
      }
      // Indices 72 and 73 are positions 73 and 74, magnetometer X; indices 74 and 75 are Y. X is
      // zeroed when draw % 3 is 0 and Y when draw % 7 is below 3.
      if (draw % 3 == 0) frame[72] = frame[73] = 0;
      if (draw % 7 < 3) frame[74] = frame[75] = 0;
      // Counts the beacons with X and Y both zero, the case in which the heading repeats. The two
      // draws alone give this about one time in seven.
      if (frame[72] == 0 && frame[73] == 0 && frame[74] == 0 && frame[75] == 0) ++zero_xy;

      // The reference is computed before Append, so both sides update their heading once per
      // beacon in the same order.
      const auto expected = ReferenceValues(frame, reference_heading);
      const TelemetryRecord& record = store.Append(frame, RecordTime());
      const auto all = ChannelValues(record);
      for (int ch = 0; ch < kChannelCount; ++ch) {
        const double value = ChannelValue(record, ch);
        const auto want = std::bit_cast<std::uint64_t>(expected[static_cast<std::size_t>(ch)]);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(value), want) << "beacon " << n << " channel " << ch;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(all[static_cast<std::size_t>(ch)]), want)
            << "beacon " << n << " channel " << ch;
      }
      ++compared;
    }
    // The chart's history reads the same values.
    for (int ch : {0, 5, 17, 22, 29, 30}) {
      const std::vector<double> history = ChannelHistory(store, ch);
      ASSERT_EQ(static_cast<std::int64_t>(history.size()), store.RecordCount());
      // Records are numbered from 1 to RecordCount, while history indices start at 0.
      for (std::int64_t i = 1; i <= store.RecordCount(); ++i) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(history[static_cast<std::size_t>(i - 1)]),
                  std::bit_cast<std::uint64_t>(ChannelValue(store.Records(i), ch)));
      }
    }
  }
  // After all three batches, the heading the store carries must still equal the reference's.
  EXPECT_EQ(store.LastHeading(), reference_heading);
  // Makes sure the repeat-heading case was actually exercised, against roughly 43,000 expected.
  EXPECT_GT(zero_xy, 10000);
  // Three batches of 100000 beacons each.
  EXPECT_EQ(compared, 300000);
}

}  // namespace
}  // namespace oribi2
