// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

#include "exports/tlm_report.h"
#include "ui/common/qt_paths.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

// Opens logs through the real Open command with a scripted file dialog, then drives the file
// exports and reads what they wrote.
class FileCommandsTest : public WindowFixture {
 protected:
  // Opens a log of `beacons` beacons through the Open command.
  void OpenLog(const std::string& name, std::int64_t beacons) {
    WriteBeaconLog(
        dir_ / name, beacons, [](std::int64_t i) { return static_cast<std::uint16_t>(600 + i); },
        [](std::int64_t) { return std::uint16_t{7}; });
    // The scripted dialog answers with one chosen file, the log just written.
    dialog_.Set({ui::FileChoice::Outcome::kFilesChosen, ui::ToQString(dir_ / name)});
    window_->Commands().Open().SetFileDialog(&dialog_);
    window_->Commands().Open().OpenLogs();
    // The log is decoded asynchronously, so the tests read records only after Settle.
    Settle();
  }
  ui::FileCommands& Files() { return window_->Commands().Files(); }

  ui::FixedFileDialog dialog_;
};

TEST_F(FileCommandsTest, WithoutAnInputFileNothingIsWritten) {
  Files().WriteReportFile();
  Settle();
  EXPECT_EQ(StatusLine()->text(), "no input file");
  // The status is cleared so the second export's message cannot be mistaken for the first.
  window_->ShowStatus(QString());
  Files().WriteMagTableFile();
  Settle();
  EXPECT_EQ(StatusLine()->text(), "no input file");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(FileCommandsTest, TheReportWritesWhatThePanelShows) {
  OpenLog("pass1.kss", 3);
  RecordScrollBar()->setValue(2);
  Files().WriteReportFile();
  Settle();
  const auto path = dir_ / "pass1.tlm";
  EXPECT_EQ(StatusLine()->text(), ui::ToQString(path) + " written");
  const auto lines = ReadCrLfLines(path);
  // With record 2 on show, the report must carry exactly what the panel shows.
  ASSERT_EQ(lines.size(), 17u);
  ui::ToQString(path);
  // A report row is the name padded to 32, the value padded to 10, ten blanks, a bar, then the
  // second column's label, value and unit.
  EXPECT_EQ(lines[5], PadRight(ChannelName(4)->text().toStdString(), 32) +
                          PadRight(ValueBox(4)->text().toStdString(), 10) + PadRight("", 10) +
                          " |  " + "Battery Voltage                 " +
                          PadRight(ValueBox(5)->text().toStdString(), 10) + "V       ");
}

TEST_F(FileCommandsTest, TheMagTableHoldsTheBatchAndTheStatusLineSaysItIsWritten) {
  OpenLog("pass1.kss", 3);
  window_->ShowStatus("before");
  Files().WriteMagTableFile();
  Settle();
  const auto lines = ReadCrLfLines(dir_ / "pass1_mag.csv");
  // One header line plus one line for each of the three records.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "timestamp;mag_x;mag_y;mag_z;f;dir");
  EXPECT_EQ(StatusLine()->text(), ui::ToQString(dir_ / "pass1_mag.csv") + " written");
}

TEST_F(FileCommandsTest, TheAnalysisTableGoesWhereTheSaveDialogSays) {
  ui::FixedSaveDialog cancel;
  Files().SetSaveDialog(&cancel);
  Files().WriteAnalysisTableFile();
  Settle();
  EXPECT_EQ(StatusLine()->text(), "no input file");
  // An empty proposal shows the save dialog was never asked, since there is no input.
  EXPECT_EQ(cancel.Proposed(), "") << "no dialog without an input file";

  OpenLog("pass1.kss", 3);
  window_->ShowStatus("before");
  Files().WriteAnalysisTableFile();
  Settle();
  EXPECT_EQ(cancel.Proposed(), ui::ToQString(dir_ / "pass1_analysis.csv"));
  // A cancelled save leaves the status and the folder untouched.
  EXPECT_EQ(StatusLine()->text(), "before");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pass1_analysis.csv"));

  const auto path = dir_ / "chosen.csv";
  ui::FixedSaveDialog choose(ui::ToQString(path));
  Files().SetSaveDialog(&choose);
  Files().WriteAnalysisTableFile();
  Settle();
  EXPECT_EQ(StatusLine()->text(), ui::ToQString(path) + " written");
  const std::string text = ReadFile(path);
  // Four newlines are the header and three records.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  EXPECT_EQ(text.rfind("utc_time,time_source,log,frame_offset,duplicate_of,", 0), 0u);
  EXPECT_NE(text.find(",decoded,pass1.kss,1,,"), std::string::npos) << text;
}

TEST_F(FileCommandsTest, AFileThatCannotBeWrittenIsReported) {
  OpenLog("pass1.kss", 1);
  // A directory with the report's name makes the write fail, and the status names the path.
  std::filesystem::create_directories(dir_ / "pass1.tlm" / "inside");
  Files().WriteReportFile();
  Settle();
  EXPECT_TRUE(
      StatusLine()->text().startsWith(ui::ToQString(dir_ / "pass1.tlm") + ": not written: "))
      << StatusLine()->text().toStdString();
}

}  // namespace
}  // namespace oribi2::testing
