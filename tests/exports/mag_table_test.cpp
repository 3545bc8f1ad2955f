// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/mag_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using oribi2::testing::FixedTimeSource;
using oribi2::testing::ReadFile;
using oribi2::testing::TempDir;

TelemetryRecord MagRecord(std::int64_t unix_seconds, double x, double y, double z, double f,
                          double dir) {
  TelemetryRecord r;
  r.time = RecordTime(unix_seconds * 1000, false);
  r.values[22] = x;
  r.values[23] = y;
  r.values[24] = z;
  r.values[29] = f;
  r.values[30] = dir;
  r.values[0] = 77;  // other channels stay out
  return r;
}

TEST(MagTableTest, LineOfOneRecord) {
  struct Case {
    std::string time;
    TelemetryRecord record;
    char separator;
    std::string line;
  };
  const Case cases[] = {
      {"05.03.2014 10:15:30", MagRecord(0, -30000, 0, 40000, 50000, 180), '.',
       "05.03.2014 10:15:30;-30;0;40;50;180"},
      {"t", MagRecord(0, -12340, 5, 410, 13028.5, 290.5), '.', "t;-12.34;0.005;0.41;13.0285;290.5"},
      {"t", MagRecord(0, -12340, 5, 410, 13028.5, 290.5), ',', "t;-12,34;0,005;0,41;13,0285;290,5"},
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
  store_.Append() = MagRecord(1394014530, -30000, 0, 40000, 50000, 180);
  store_.Append() = MagRecord(1394014540, 1000, 2000, 3000, 3741.6573867739, 63.4);
  store_.Append() = MagRecord(0, 1, 1, 1, 1, 1);  // not in the batch

  const WriteResult result = WriteMagTable(log_, store_, 2, clock_, '.', BatchLogs({log_}));

  EXPECT_EQ(result.path, dir_ / "pass1_mag.csv");
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(ReadFile(dir_ / "pass1_mag.csv"),
            "timestamp;mag_x;mag_y;mag_z;f;dir\r\n"
            "2014-03-05 10:15:30;-30;0;40;50;180\r\n"
            "2014-03-05 10:15:40;1;2;3;3.7416573867739;63.4\r\n");
}

TEST_F(MagTableFileTest, BatchWithoutRecordsGivesTheHeaderAlone) {
  oribi2::testing::WriteFile(dir_ / "pass1_mag.csv", std::string(5000, 'z'));

  EXPECT_TRUE(WriteMagTable(log_, store_, 0, clock_, ',', BatchLogs({log_})).ok());

  EXPECT_EQ(ReadFile(dir_ / "pass1_mag.csv"), "timestamp;mag_x;mag_y;mag_z;f;dir\r\n");
}

TEST_F(MagTableFileTest, FailureIsReported) {
  const WriteResult result = WriteMagTable(dir_ / "gone" / "pass1.kss", store_, 0, clock_, '.',
                                           BatchLogs({dir_ / "gone" / "pass1.kss"}));
  EXPECT_EQ(result.error.message(), "No such file or directory");
}

}  // namespace
}  // namespace oribi2
