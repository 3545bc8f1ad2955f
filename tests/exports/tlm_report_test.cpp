// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/tlm_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "decoding/channel_table.h"
#include "decoding/file_error.h"
#include "support/test_support.h"

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using oribi2::testing::ReadCrLfLines;
using oribi2::testing::ReadFile;
using oribi2::testing::TempDir;
using oribi2::testing::WriteFile;

// Runs of padding for building expected lines, e.g. Spaces(21) after the 11-character "Gyroscope
// Y" fills a 32-character label field.
std::string Spaces(std::size_t n) { return std::string(n, ' '); }

// The panel as the window fills it: labels and units of the channel table, "0" or "0.00" in
// every value box but those given.
PanelRows Panel(const std::vector<std::pair<int, std::string>>& values = {}) {
  PanelRows rows;
  // One row per report channel; integer-class channels show "0" and the rest "0.00", so rows not
  // given a value look like the window's defaults.
  for (int ch = 0; ch < kReportChannels; ++ch) {
    const ChannelInfo& info = Channel(ch);
    rows[static_cast<std::size_t>(ch)] = {std::string(info.label),
                                          info.display == DisplayClass::kInteger ? "0" : "0.00",
                                          std::string(info.unit)};
  }
  // Overrides are applied in order, so if a channel is given twice the later text wins.
  for (const auto& [ch, text] : values) rows[static_cast<std::size_t>(ch)].value = text;
  return rows;
}

// PadRight appends spaces up to the width and returns longer text whole, as the third case shows;
// an empty text becomes all padding.
TEST(PadRightTest, PadsButNeverCuts) {
  EXPECT_EQ(PadRight("abc", 5), "abc  ");
  EXPECT_EQ(PadRight("abc", 3), "abc");
  EXPECT_EQ(PadRight("abcdef", 3), "abcdef");
  EXPECT_EQ(PadRight("", 2), "  ");
}

TEST(TlmReportTest, SeventeenLinesOfChannelPairs) {
  const auto lines = TlmReportLines(
      Panel({{1, "93784000"}, {2, "2"}, {3, "10432"}, {4, "3"}, {5, "3.71"}, {27, "-1.25"}}));

  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "Oribi-2 Telemetry Decoder");
  EXPECT_EQ(lines[1], std::string(55, '='));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3],
            "tickcount _hi                   0                    |  tickcount_low             "
            "      93784000          ");
  EXPECT_EQ(lines[4],
            "current mode                    2                    |  heap free                 "
            "      10432             ");
  EXPECT_EQ(lines[5],
            "low voltage count               3                    |  Battery Voltage           "
            "      3.71      V       ");
  EXPECT_EQ(lines[16], "Gyroscope Y" + Spaces(21) + "0.00" + Spaces(6) + "deg/s" + Spaces(5) +
                           " |  " + "Gyroscope Z" + Spaces(21) + "-1.25" + Spaces(5) + "deg/s" +
                           Spaces(3));
  // Each pair line keeps that width while every value fits its 10 characters.
  for (std::size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 106u) << i;
}

// A value that overflows its field is not cut: an 11-character value leaves no gap before the unit
// and pushes the right half one column along.
TEST(TlmReportTest, LongValueTexts) {
  struct Case {
    std::string value;
    std::string line;  // the line of channels 6 and 7
  };
  const std::string right = " |  Array X+ Current" + Spaces(16) + "0.00" + Spaces(6) + "mA      ";
  const Case cases[] = {
      // Exactly 10 characters: the unit follows at once.
      {"2147483647", "Array X Voltage" + Spaces(17) + "2147483647V" + Spaces(9) + right},
      // Longer: written whole, the rest of the line moves right.
      {"-2147483648", "Array X Voltage" + Spaces(17) + "-2147483648V" + Spaces(9) + right},
  };
  for (const Case& c : cases) {
    const auto lines = TlmReportLines(Panel({{6, c.value}}));
    EXPECT_EQ(lines[6], c.line);
  }
  // 32 + 11 + 10 + 4 + 32 + 10 + 8 = 107, one more than a line of fitting values. The right value
  // starts at column 32 + 10 + 10 + 4 + 32 = 88, which the next check reads from.
  EXPECT_EQ(TlmReportLines(Panel({{6, "-2147483648"}}))[6].size(), 107u);
  // The right-hand value too.
  EXPECT_EQ(TlmReportLines(Panel({{7, "2147483647"}}))[6].substr(88), "2147483647mA      ");
}

// The report takes the log's folder and stem with a .tlm extension; a second write replaces the
// file rather than appending to it.
TEST(TlmReportTest, WrittenBesideTheLogAndReplacedOnTheNextWrite) {
  TempDir dir;
  fs::create_directory(dir / "data.old");
  const fs::path log = dir / "data.old" / "pass1.kss";

  const WriteResult first = WriteTlmReport(log, Panel({{1, "1000"}}), BatchLogs({log}));
  EXPECT_EQ(first.path, dir / "data.old" / "pass1.tlm");
  EXPECT_TRUE(first.ok());
  // Read back as CR LF-ended lines, the file holds exactly the lines TlmReportLines builds.
  EXPECT_EQ(ReadCrLfLines(dir / "data.old" / "pass1.tlm"), TlmReportLines(Panel({{1, "1000"}})));

  const PanelRows second = Panel({{1, "2000"}});
  EXPECT_TRUE(WriteTlmReport(log, second, BatchLogs({log})).ok());
  std::string expected;
  // Compared as raw bytes, so the CR LF endings are checked and nothing may be left over from the
  // first report.
  for (const std::string& line : TlmReportLines(second)) expected += line + "\r\n";
  EXPECT_EQ(ReadFile(dir / "data.old" / "pass1.tlm"), expected);
}

// A log already ending in .tlm would be its own report path; since it is one of the batch's logs
// the write is refused with kIsBatchLog and the log keeps its bytes.
TEST(TlmReportTest, NeverOverItsOwnInput) {
  TempDir dir;
  const fs::path log = dir / "pass.tlm";
  WriteFile(log, std::string("log"));

  const WriteResult result = WriteTlmReport(log, Panel(), BatchLogs({log}));

  EXPECT_EQ(result.error, FileError::kIsBatchLog);
  EXPECT_EQ(ReadFile(log), "log");
}

}  // namespace
}  // namespace oribi2
