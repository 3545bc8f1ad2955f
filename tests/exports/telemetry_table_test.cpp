// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/telemetry_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "decoding/channel_values.h"
#include "decoding/file_error.h"
#include "exports/number_text.h"
#include "support/frames.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using oribi2::testing::PutU16;
using oribi2::testing::PutU32;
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

// Every 16-bit raw value in every channel (the bytes of the channels at even positions come
// swapped): each field is the value's fixed text. Each line is written again, with the other
// separator and then with the same one, as texts already made are kept and copied.
TEST(TelemetryTableTest, EveryRawValueGivesTheFixedText) {
  for (int raw = 0; raw < 65536; ++raw) {
    FrameBytes frame{};
    for (int pos = 21; pos < 86; pos += 2) PutU16(frame, pos, raw);
    double last_heading = 0;
    const TelemetryRecord record = BeaconRecord(frame, RecordTime(), last_heading);
    for (const char separator : {'.', ',', ',', '.'}) {
      std::string expected;
      for (int ch = 0; ch <= 28; ++ch) {
        AppendFixedText(expected, ChannelValue(record, ch), separator);
        expected.push_back(';');
      }
      std::string line = "x";
      AppendTelemetryTableLine(line, record, separator);
      ASSERT_EQ(line, "x" + expected + "\r\n") << "raw " << raw;
    }
  }
}

class TableFileTest : public ::testing::Test {
 protected:
  TableFileTest() {
    FrameBytes first{};
    PutU32(first, 21, 256);
    PutU16(first, 36, 572);   // 4.001977
    PutU16(first, 40, 1281);  // about -0.366108
    PutU16(first, 77, 5);     // Z: 50 nT, and F, which is not in the table
    PutU16(first, 85, 32767);
    // Time and the computed channels are not in the table.
    store_.Append(first, RecordTime(1394014530000, true));
    FrameBytes second{};
    PutU32(second, 25, 86400000);
    store_.Append(second, RecordTime());
  }

  TempDir dir_;
  RecordStore store_;
  fs::path log_ = dir_ / "pass.kss";
  fs::path table_ = dir_ / "pass.csv";
};

// `text` with every "." as `separator`.
std::string WithSeparator(std::string text, char separator) {
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

TEST_F(TableFileTest, RecordLinesWithTwoDecimals) {
  // Channels 6 to 16 at raw 0 are their calibrations' offsets.
  const std::string offsets_from_8 = "695.42;34.88;695.42;695.42;8.72;528.51;528.51;4636.01;5285.09;";
  const std::string first = "256.00;0.00;0.00;0.00;0.00;4.00;34.88;-0.37;" + offsets_from_8 +
                            Repeat("0.00;", 7) + "50.00;" + Repeat("0.00;", 3) + "327.67;";
  const std::string second =
      "0.00;86400000.00;0.00;0.00;0.00;9.78;34.88;695.42;" + offsets_from_8 + Repeat("0.00;", 12);
  for (const char separator : {'.', ','}) {
    SCOPED_TRACE(separator);
    EXPECT_TRUE(WriteTelemetryTable(log_, store_, 2, separator, BatchLogs({log_})).ok());
    // CR LF after every line, the last one included.
    EXPECT_EQ(ReadFile(table_), TelemetryTableHeader() + "\r\n" + WithSeparator(first, separator) +
                                    "\r\n" + WithSeparator(second, separator) + "\r\n");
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
