#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "exports/tlm_report.h"
#include "ui/qt_paths.h"
#include "ui/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

class FileCommandsTest : public WindowFixture {
 protected:
  // Opens a log of `beacons` beacons through the Open command.
  void OpenLog(const std::string& name, std::int64_t beacons) {
    WriteBeaconLog(
        dir_ / name, beacons, [](std::int64_t i) { return static_cast<std::uint16_t>(600 + i); },
        [](std::int64_t) { return std::uint16_t{7}; });
    dialog_.Set({ui::FileChoice::Outcome::kFilesChosen, ui::ToQString(dir_ / name)});
    form_->Commands().Open().SetFileDialog(&dialog_);
    form_->Commands().Open().MenuFileOpen_Click();
  }
  ui::FileCommands& Files() { return form_->Commands().Files(); }

  ui::FixedFileDialog dialog_;
};

TEST_F(FileCommandsTest, WithoutAnInputFileNothingIsWritten) {
  Files().WriteTLMFile_Click();
  EXPECT_EQ(form_->Text4()->text(), "no input file");
  form_->Text4()->clear();
  Files().MnuWriteMagFile_Click();
  EXPECT_EQ(form_->Text4()->text(), "no input file");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(FileCommandsTest, TheReportWritesWhatThePanelShows) {
  OpenLog("pass1.kss", 3);
  form_->HScroll1()->setValue(2);
  Files().WriteTLMFile_Click();
  const auto path = dir_ / "pass1.tlm";
  EXPECT_EQ(form_->Text4()->text(), ui::ToQString(path) + " written");
  const auto lines = ReadCrLfLines(path);
  ASSERT_EQ(lines.size(), 17u);
  ui::ToQString(path);
  EXPECT_EQ(lines[5], PadRight(form_->Label1(4)->text().toStdString(), 32) +
                          PadRight(form_->Text1(4)->text().toStdString(), 10) + PadRight("", 10) +
                          " |  " + "Battery Voltage                 " +
                          PadRight(form_->Text1(5)->text().toStdString(), 10) + "V       ");
}

TEST_F(FileCommandsTest, TheMagTableHoldsTheBatchAndLeavesTheStatusLine) {
  OpenLog("pass1.kss", 3);
  form_->Text4()->setText("before");
  Files().MnuWriteMagFile_Click();
  const auto lines = ReadCrLfLines(dir_ / "pass1_mag.csv");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "timestamp;mag_x;mag_y;mag_z;f;dir");
  EXPECT_EQ(form_->Text4()->text(), "before");
}

TEST_F(FileCommandsTest, AFileThatCannotBeWrittenIsReported) {
  OpenLog("pass1.kss", 1);
  std::filesystem::create_directories(dir_ / "pass1.tlm" / "inside");
  Files().WriteTLMFile_Click();
  EXPECT_TRUE(
      form_->Text4()->text().startsWith(ui::ToQString(dir_ / "pass1.tlm") + ": not written: "))
      << form_->Text4()->text().toStdString();
}

}  // namespace
}  // namespace oribi2::testing
