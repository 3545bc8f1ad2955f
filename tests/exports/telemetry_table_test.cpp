// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/telemetry_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "decoding/file_error.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using oribi2::testing::ReadFile;
using oribi2::testing::TempDir;
using oribi2::testing::WriteFile;

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(TelemetryTableTest, HeaderIsTheLabelsOfChannels0To28) {
  const std::string header = TelemetryTableHeader();
  EXPECT_EQ(header.size(), 580u);
  EXPECT_EQ(header.substr(0, 60), "tickcount _hi      ;tickcount_low      ;current mode       ;");
  EXPECT_EQ(header.substr(540), "Gyroscope Z        ;IMU Temp           ;");
}

class TableFileTest : public ::testing::Test {
 protected:
  TableFileTest() {
    TelemetryRecord& r = store_.Append();
    r.values[0] = 256;
    r.values[5] = 4.001977;
    r.values[7] = 695.416728 - 1281 * 0.543156;  // about -0.366108, as decoded
    r.values[28] = 1e6 / 3;
    // Time and the computed channels are not in the table.
    r.time = RecordTime(1394014530000, true);
    r.values[29] = 999;
    r.values[30] = 888;
    store_.Append().values[1] = 86400000;
  }

  TempDir dir_;
  RecordStore store_;
  fs::path log_ = dir_ / "pass.kss";
  fs::path table_ = dir_ / "pass.csv";
};

TEST_F(TableFileTest, RecordLinesWithTwoDecimals) {
  struct Case {
    char separator;
    std::string first;
    std::string second;
  };
  const Case cases[] = {
      {'.', "256.00;0.00;0.00;0.00;0.00;4.00;0.00;-0.37;" + Repeat("0.00;", 20) + "333333.33;",
       "0.00;86400000.00;" + Repeat("0.00;", 27)},
      {',', "256,00;0,00;0,00;0,00;0,00;4,00;0,00;-0,37;" + Repeat("0,00;", 20) + "333333,33;",
       "0,00;86400000,00;" + Repeat("0,00;", 27)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.separator);
    EXPECT_TRUE(WriteTelemetryTable(log_, store_, 2, c.separator, BatchLogs({log_})).ok());
    // CR LF after every line, the last one included.
    EXPECT_EQ(ReadFile(table_),
              TelemetryTableHeader() + "\r\n" + c.first + "\r\n" + c.second + "\r\n");
  }
}

TEST_F(TableFileTest, WritesOnlyTheGivenCount) {
  EXPECT_TRUE(WriteTelemetryTable(log_, store_, 0, '.', BatchLogs({log_})).ok());
  EXPECT_EQ(ReadFile(table_), TelemetryTableHeader() + "\r\n");
}

TEST_F(TableFileTest, LongerTableReplacedWhole) {
  WriteFile(table_, std::string(100000, 'z'));

  EXPECT_TRUE(WriteTelemetryTable(log_, store_, 1, '.', BatchLogs({log_})).ok());

  const auto lines = oribi2::testing::ReadCrLfLines(table_);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 7), "256.00;");
  EXPECT_EQ(ReadFile(table_).find('z'), std::string::npos);
}

TEST_F(TableFileTest, NeverOverTheLogItself) {
  const fs::path log = dir_ / "pass.csv";
  WriteFile(log, std::string("\xC0log bytes\xC0"));

  EXPECT_EQ(WriteTelemetryTable(log, store_, 2, '.', BatchLogs({log})).error,
            FileError::kIsBatchLog);

  EXPECT_EQ(ReadFile(log), "\xC0log bytes\xC0");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST_F(TableFileTest, MissingFolderGivesTheSystemsReason) {
  const WriteResult result = WriteTelemetryTable(dir_ / "gone" / "pass.kss", store_, 2, '.',
                                                 BatchLogs({dir_ / "gone" / "pass.kss"}));
  EXPECT_EQ(result.error.message(), "No such file or directory");
  EXPECT_EQ(result.path, dir_ / "gone" / "pass.csv");
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

}  // namespace
}  // namespace oribi2
