// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/mag_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "decoding/channel_values.h"
#include "support/frames.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using oribi2::testing::FixedTimeSource;
using oribi2::testing::PutU16;
using oribi2::testing::PutU32;
using oribi2::testing::ReadFile;
using oribi2::testing::TempDir;

// A beacon's magnetometer reading in raw units of 10 nT, and a counter that stays out.
FrameBytes MagFrame(int x, int y, int z) {
  // X, Y and Z are 16-bit values at offsets 73, 75 and 77. The 32-bit 77 at offset 21 is a counter
  // that the mag table must not show.
  FrameBytes frame{};
  PutU16(frame, 73, x);
  PutU16(frame, 75, y);
  PutU16(frame, 77, z);
  PutU32(frame, 21, 77);
  return frame;
}

TelemetryRecord MagRecord(int x, int y, int z) {
  // Each record starts from a heading of 0, so nothing carries over from one built record to the
  // next.
  double last_heading = 0;
  return BeaconRecord(MagFrame(x, y, z), RecordTime(), last_heading);
}

TEST(MagTableTest, LineOfOneRecord) {
  struct Case {
    std::string time;
    TelemetryRecord record;
    char separator;
    std::string line;
  };
  // Raw -3000 and 4000 become -30 and 40 (divided by 100), and f is their magnitude, 50. When x is
  // negative and y is 0, dir is 180; when only y is positive, dir is 90.
  const Case cases[] = {
      {"05.03.2014 10:15:30", MagRecord(-3000, 0, 4000), '.', "05.03.2014 10:15:30;-30;0;40;50;180"},
      {"t", MagRecord(-1234, 0, 0), '.', "t;-12.34;0;0;12.34;180"},
      {"t", MagRecord(-1234, 0, 0), ',', "t;-12,34;0;0;12,34;180"},
      {"t", MagRecord(0, 1, 0), ',', "t;0;0,01;0;0,01;90"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MagTableLine(c.time, c.record, c.separator), c.line);
  }
}

class MagTableFileTest : public ::testing::Test {
 protected:
  TempDir dir_;
  RecordStore store_;
  FixedTimeSource clock_;
  fs::path log_ = dir_ / "pass1.kss";
};

TEST_F(MagTableFileTest, HeaderAndOneLinePerRecord) {
  store_.Append(MagFrame(-3000, 0, 4000), RecordTime(1394014530000, false));
  store_.Append(MagFrame(0, -200, 0), RecordTime(1394014540000, false));
  // The count passed below is 2, so this third record is never written.
  store_.Append(MagFrame(1, 1, 1), RecordTime());  // not in the batch

  const WriteResult result = WriteMagTable(log_, store_, 2, clock_, '.', BatchLogs({log_}));

  EXPECT_EQ(result.path, dir_ / "pass1_mag.csv");
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(ReadFile(dir_ / "pass1_mag.csv"),
            "timestamp;mag_x;mag_y;mag_z;f;dir\r\n"
            "2014-03-05 10:15:30;-30;0;40;50;180\r\n"
            "2014-03-05 10:15:40;0;-2;0;2;270\r\n");
}

TEST_F(MagTableFileTest, BatchWithoutRecordsGivesTheHeaderAlone) {
  // A longer earlier table must be replaced whole; none of its 5000 bytes may remain after the
  // header.
  oribi2::testing::WriteFile(dir_ / "pass1_mag.csv", std::string(5000, 'z'));

  EXPECT_TRUE(WriteMagTable(log_, store_, 0, clock_, ',', BatchLogs({log_})).ok());

  EXPECT_EQ(ReadFile(dir_ / "pass1_mag.csv"), "timestamp;mag_x;mag_y;mag_z;f;dir\r\n");
}

TEST_F(MagTableFileTest, FailureIsReported) {
  const WriteResult result = WriteMagTable(dir_ / "gone" / "pass1.kss", store_, 0, clock_, '.',
                                           BatchLogs({dir_ / "gone" / "pass1.kss"}));
  // The message is the system's own text for a missing folder.
  EXPECT_EQ(result.error.message(), "No such file or directory");
}

}  // namespace
}  // namespace oribi2
