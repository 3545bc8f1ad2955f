// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "loggen/log_generator.h"

namespace oribi2::loggen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The framing rules the decoder follows, kept independent of the generator.
struct ReadFrame {
  // Frame contents with escapes already undone.
  Bytes bytes;
  // Set when 0xDB is followed by anything other than 0xDC or 0xDD; the stray byte itself is
  // dropped.
  bool bad_escape = false;
  // True only for a frame closed by a 0xC0 delimiter; trailing bytes at the end of the data stay
  // incomplete.
  bool complete = false;
};

// Splits a byte stream at 0xC0 delimiters and undoes the two KISS escapes. Runs of 0xC0 yield no
// empty frames unless a bad escape was seen. For example C0 01 DB DC C0 02 gives a complete frame
// {01, C0} and an incomplete frame {02}.
std::vector<ReadFrame> ReadKiss(std::span<const std::uint8_t> data) {
  std::vector<ReadFrame> frames;
  ReadFrame cur;
  bool escaped = false;
  for (const std::uint8_t b : data) {
    if (b == 0xC0) {
      if (!cur.bytes.empty() || cur.bad_escape) {
        cur.complete = true;
        frames.push_back(cur);
      }
      // Resetting the escape flag at each delimiter keeps a 0xDB left open at a frame's end from
      // changing the next frame.
      cur = {};
      escaped = false;
    } else if (escaped) {
      if (b == 0xDC) {
        cur.bytes.push_back(0xC0);
      } else if (b == 0xDD) {
        cur.bytes.push_back(0xDB);
      } else {
        cur.bad_escape = true;
      }
      escaped = false;
    } else if (b == 0xDB) {
      escaped = true;
    } else {
      cur.bytes.push_back(b);
    }
  }
  // Leftover bytes with no closing 0xC0 are still returned, marked incomplete, so the summary can
  // count a beacon that was written but cut off.
  if (!cur.bytes.empty()) frames.push_back(cur);
  return frames;
}

// Reads the source call sign of an AX.25 header: after the leading byte and the 7-byte
// destination, bytes 8 to 13 hold six characters each shifted left one bit. Shorter than 15 bytes
// means the source SSID byte is missing, so no match.
bool HasSource(const Bytes& f, std::string_view call) {
  if (f.size() < 15) return false;
  for (std::size_t i = 0; i < 6; ++i) {
    if ((f[8 + i] >> 1) != static_cast<std::uint8_t>(call[i])) return false;
  }
  return true;
}

// Rebuilds a PassSummary from the wire alone. beacons_written counts every frame from ORIBI2,
// closed or not, while the other counts cover only closed frames.
PassSummary SummaryFromReader(std::span<const std::uint8_t> data) {
  PassSummary s;
  s.bytes = data.size();
  for (const ReadFrame& f : ReadKiss(data)) {
    const bool spacecraft = HasSource(f.bytes, "ORIBI2");
    if (spacecraft) ++s.beacons_written;
    if (!f.complete) continue;
    ++s.frames;
    // A leading 0x09 marks a timestamp frame, so such a frame is never taken as beacon or station
    // data.
    const bool ok = !f.bad_escape && f.bytes[0] != 0x09;
    if (spacecraft) {
      // A beacon is accepted only at the full 86 bytes checked in BeaconFrameLayout; a shorter one
      // is written but not accepted.
      if (ok && f.bytes.size() >= 86) ++s.beacons_accepted;
    } else if (f.bytes[0] == 0x09 && f.bytes.size() == 9) {
      ++s.timestamp_frames;
    } else if (ok && f.bytes.size() >= 17 && f.bytes[16] == 0xF0) {
      ++s.station_frames;
    } else {
      ++s.junk_frames;
    }
  }
  return s;
}

TEST(LogGenerator, BeaconFrameLayout) {
  BeaconFields b;
  b.tickcount_hi = 0x01020304;
  b.tickcount_low = 0xA1B2C3D4;
  b.battery_voltage = 602;
  b.battery_temp = -150;
  b.mag_x = 3000;
  b.imu_temp = 0x1234;
  const Bytes f = BeaconFrame(b);
  ASSERT_EQ(f.size(), 86u);
  struct Case {
    std::size_t position;  // 1-based, as the frame layout is described
    std::uint8_t byte;
  };
  // Positions are 1-based and multi-byte fields are big-endian: tickcount_hi 0x01020304 fills 21
  // to 24, 602 is 0x025A at 36 and 37, -150 is 0xFF6A at 60 and 61, and 3000 is 0x0BB8 at 73 and
  // 74.
  const Case cases[] = {
      {1, 0x00},  {2, 'C' << 1}, {7, ' ' << 1}, {8, 0x60},  {9, 'O' << 1}, {14, '2' << 1},
      {15, 0x61}, {16, 0x03},    {17, 0xF0},    {21, 0x01}, {24, 0x04},    {25, 0xA1},
      {28, 0xD4}, {36, 0x02},    {37, 0x5A},    {60, 0xFF}, {61, 0x6A},    {73, 0x0B},
      {74, 0xB8}, {85, 0x12},    {86, 0x34},
  };
  for (const Case& c : cases) EXPECT_EQ(f[c.position - 1], c.byte) << "position " << c.position;

  // The source SSID byte is 0x60 with the SSID in bits 1 to 4 and bit 0 set for the last address:
  // SSID 5 gives 0x60 | 0x0A | 0x01 = 0x6B.
  const Bytes other = BeaconFrame(b, "ORIBI2", 5, 0x10);
  EXPECT_EQ(other[0], 0x10);
  EXPECT_EQ(other[14], 0x60 | (5 << 1) | 0x01);
  // Station frames go to APRS with a space-padded source and carry their text after 0x03 0xF0;
  // SSID 1 gives 0x63.
  const Bytes station = StationFrame("G4XYZ", 1, ">hi");
  EXPECT_EQ(station, (Bytes{0x00, 'A' << 1, 'P' << 1, 'R' << 1, 'S' << 1, ' ' << 1, ' ' << 1,
                            0x60, 'G' << 1, '4' << 1, 'X' << 1, 'Y' << 1, 'Z' << 1, ' ' << 1,
                            0x63, 0x03,     0xF0,     '>',      'h',      'i'}));
}

TEST(LogGenerator, KissEscaping) {
  struct Case {
    Bytes frame;
    Bytes wire;
  };
  const Case cases[] = {
      {{0x01, 0x02}, {0xC0, 0x01, 0x02, 0xC0}},
      {{0xC0}, {0xC0, 0xDB, 0xDC, 0xC0}},
      {{0xDB}, {0xC0, 0xDB, 0xDD, 0xC0}},
      {{0xDB, 0xDC, 0xC0, 0xDD}, {0xC0, 0xDB, 0xDD, 0xDC, 0xDB, 0xDC, 0xDD, 0xC0}},
  };
  for (const Case& c : cases) {
    // Starting from a 0x55 byte checks that the frame is appended and the existing contents are
    // left alone.
    Bytes out{0x55};
    AppendKissFrame(out, c.frame);
    Bytes expected{0x55};
    expected.insert(expected.end(), c.wire.begin(), c.wire.end());
    EXPECT_EQ(out, expected);
  }
}

TEST(LogGenerator, TimestampFrameIsBigEndianMillis) {
  EXPECT_EQ(TimestampFrame(1'710'498'060'123),
            (Bytes{0x09, 0x00, 0x00, 0x01, 0x8E, 0x41, 0xA1, 0x17, 0x5B}));
}

// The same seed must give the same bytes in memory and when streamed, and another seed must give
// different bytes.
TEST(LogGenerator, SameSeedSameBytesAndPlausibleValues) {
  PassOptions options;
  options.beacons = 400;
  options.seed = 7;
  options.other_stations = true;
  options.timestamps = true;
  const Bytes a = GeneratePass(options);
  std::ostringstream streamed;
  WritePass(options, streamed);
  EXPECT_EQ(a, GeneratePass(options));
  EXPECT_EQ(std::string(a.begin(), a.end()), streamed.str());
  options.seed = 8;
  EXPECT_NE(a, GeneratePass(options));

  bool heading_octant[8] = {};
  std::uint32_t last_tick = 0;
  for (std::int64_t i = 0; i < 400; ++i) {
    const BeaconFields b = PlausibleBeacon(7, i);
    EXPECT_GE(b.battery_voltage, 590);
    EXPECT_LE(b.battery_voltage, 620);
    for (const std::int16_t t : {b.battery_temp, b.radio_temp, b.imu_temp}) {
      EXPECT_GE(t, 500);
      EXPECT_LE(t, 3500);
    }
    if (i > 0) {
      // The unsigned subtraction still gives 10000 if tickcount_low wraps between two beacons.
      EXPECT_EQ(b.tickcount_low - last_tick, 10'000u);
    }
    last_tick = b.tickcount_low;
    // atan2 lies in (-π, π], so adding π gives (0, 2π]; scaling to eighths and taking % 8 folds 2π
    // back into octant 0.
    const double heading = std::atan2(b.mag_y, b.mag_x) + std::numbers::pi;
    heading_octant[static_cast<int>(heading / (2 * std::numbers::pi) * 8) % 8] = true;
  }
  // Over 400 beacons the magnetometer heading must turn through all eight octants.
  for (const bool seen : heading_octant) EXPECT_TRUE(seen);
}

TEST(LogGenerator, SummaryMatchesWhatAReaderSees) {
  struct Case {
    std::int64_t beacons;
    bool others;
    bool timestamps;
    bool awkward;
    std::int64_t accepted;
  };
  // Each awkward case costs one beacon, so 300 written become 297 accepted.
  const Case cases[] = {
      {300, false, false, false, 300},
      {300, true, true, false, 300},
      // Bad escape, short frame and the unclosed last beacon are lost.
      {300, false, false, true, 297},
      {300, true, true, true, 297},
      // Too few slots for every case: only the unclosed last beacon is lost.
      {5, true, true, true, 4},
      {0, true, true, true, 0},
  };
  for (const Case& c : cases) {
    PassOptions options;
    options.beacons = c.beacons;
    options.seed = 3;
    options.other_stations = c.others;
    options.timestamps = c.timestamps;
    options.awkward = c.awkward;
    PassSummary summary;
    const Bytes data = GeneratePass(options, &summary);
    SCOPED_TRACE(testing::Message() << c.beacons << " beacons, awkward " << c.awkward);
    EXPECT_EQ(summary, SummaryFromReader(data));
    EXPECT_EQ(summary.beacons_written, c.beacons);
    EXPECT_EQ(summary.beacons_accepted, c.accepted);
    // Other stations' frames appear only when enabled and at least one beacon gives the pass slots
    // to fill.
    EXPECT_EQ(summary.station_frames > 0, c.others && c.beacons > 0);
  }
}

// The text form read back as gen_packets reads it: the addresses before ':', then printable
// bytes as themselves and <0xNN> for any other.
struct MonitorFrame {
  std::string addresses;
  Bytes info;
};

// Addresses are everything before the first ':'. After it, each "<0x" plus two hex digits becomes
// one byte and consumes six characters; any other character is taken as its own byte.
MonitorFrame ReadMonitorLine(const std::string& line) {
  MonitorFrame frame;
  const std::size_t colon = line.find(':');
  frame.addresses = line.substr(0, colon);
  for (std::size_t i = colon + 1; i < line.size();) {
    if (line.compare(i, 3, "<0x") == 0) {
      frame.info.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i + 3, 2), nullptr, 16)));
      i += 6;
    } else {
      frame.info.push_back(static_cast<std::uint8_t>(line[i]));
      ++i;
    }
  }
  return frame;
}

// Drops the 17-byte header: leading byte, two addresses, control and PID.
Bytes InfoOf(const Bytes& frame) { return Bytes(frame.begin() + 17, frame.end()); }

TEST(LogGenerator, MonitorLineWritesAFrameAsGenPacketsReadsIt) {
  Bytes frame = StationFrame("DL1ABC", 7, "hello");
  frame.insert(frame.end(), {0x00, 0x7F, 0x0A, 0xC0, 0x7E});
  // The source shows its SSID as -7, control bytes and 0xC0 become lowercase <0xNN>, and the
  // printable 0x7E stays as '~'.
  EXPECT_EQ(MonitorLine(frame), "DL1ABC-7>APRS:hello<0x00><0x7f><0x0a><0xc0>~\n");
  // SSIDs of two digits are written out as well.
  EXPECT_EQ(MonitorLine(StationFrame("N0CALL", 12, "x")), "N0CALL-12>APRS:x\n");
}

// gen_packets misreads the escape after a '<' and cuts a long line: such a frame has no line.
TEST(LogGenerator, MonitorLineRefusesWhatGenPacketsCannotRead) {
  // A '<' in the text yields an empty string, meaning no line is written for the frame.
  EXPECT_EQ(MonitorLine(StationFrame("DL1ABC", 0, "a<b")), "");
  // Bytes written as six characters each: a line of 390 characters still fits, 396 do not.
  EXPECT_NE(MonitorLine(StationFrame("DL1ABC", 0, std::string(63, '\x01'))), "");
  // "DL1ABC>APRS:" takes 12 characters, so 63 escaped bytes make 12 + 378 = 390, while 64 make
  // 396.
  EXPECT_EQ(MonitorLine(StationFrame("DL1ABC", 0, std::string(64, '\x01'))), "");
}

// With drop_every 10, slots 0, 10, …, 290 are dropped, leaving 270 beacons that are either written
// or left out.
TEST(LogGenerator, MonitorTextHoldsThePassBeaconsByteForByte) {
  PassOptions options;
  options.beacons = 300;
  options.seed = 7;
  options.drop_every = 10;
  std::ostringstream out;
  const MonitorTextSummary summary = WriteMonitorText(options, out);
  EXPECT_EQ(summary.beacons_written + summary.beacons_left_out, 270);
  EXPECT_GT(summary.beacons_written, 230);

  std::istringstream lines(out.str());
  std::int64_t slot = 1;
  std::int64_t read = 0;
  // slot starts at 1 because slot 0 is dropped; each line must match a later undropped beacon than
  // the line before it.
  for (std::string line; std::getline(lines, line); ++read, ++slot) {
    ASSERT_LE(line.size(), 390u);
    const MonitorFrame frame = ReadMonitorLine(line);
    EXPECT_EQ(frame.addresses, "ORIBI2>CQ");
    // The beacons left out are skipped: the next one written is a later beacon of the pass.
    while (slot < options.beacons &&
           (slot % options.drop_every == 0 ||
            frame.info != InfoOf(BeaconFrame(PlausibleBeacon(options.seed, slot))))) {
      ++slot;
    }
    // Running past the last slot means the line matched no beacon of the pass in order.
    ASSERT_LT(slot, options.beacons) << "line " << read << " is no beacon of the pass";
  }
  EXPECT_EQ(read, summary.beacons_written);
}

}  // namespace
}  // namespace oribi2::loggen
