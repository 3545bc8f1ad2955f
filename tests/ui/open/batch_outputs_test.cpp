// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the batch tool over the same logs: no output of a batch replaces one of its
// logs, a log that is not a file is refused, and both front ends write the same record times.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <sstream>

#include "cli/batch_tool.h"
#include "exports/number_text.h"
#include "loggen/log_generator.h"
#include "ui/common/qt_paths.h"
#include "ui/common/ui_style.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace oribi2::testing {
namespace {

namespace fs = std::filesystem;

class WindowBatchTest : public WindowFixture {
 protected:
  fs::path Log(const std::string& name, std::int64_t beacons) {
    WriteBeaconLog(
        dir_ / name, beacons, [](std::int64_t i) { return static_cast<std::uint16_t>(700 + i); },
        [](std::int64_t) { return std::uint16_t{3}; });
    return dir_ / name;
  }
  void Open(const QStringList& names) {
    QString choice = ui::ToQString(dir_.path());
    for (const QString& n : names) choice += QChar(0) + n;
    dialog_.Set({ui::FileChoice::Outcome::kFilesChosen,
                 names.size() == 1 ? ui::ToQString(dir_ / names[0].toStdString()) : choice});
    window_->Commands().Open().SetFileDialog(&dialog_);
    window_->Commands().Open().OpenLogs();
    Settle();
  }
  // What the status line says, in its text or its tooltip.
  QString Status() const { return StatusLine()->text() + "\n" + StatusLine()->toolTip(); }

  ui::FixedFileDialog dialog_;
};

TEST_F(WindowBatchTest, NoOutputReplacesALogOfTheBatch) {
  Log("a.kss", 3);
  Log("a.csv", 2);
  Log("p_mag.csv", 1);
  Log("p.kss", 1);
  const std::string table_named = ReadFile(dir_ / "a.csv");
  const std::string mag_named = ReadFile(dir_ / "p_mag.csv");
  const QString refused =
      ui::ToQString(dir_ / "p_mag.csv") + ": not written: it is a log of this batch";

  Open({"a.kss", "a.csv", "p_mag.csv", "p.kss"});

  EXPECT_EQ(decoder_.RecordCount(), 7);
  EXPECT_EQ(ReadFile(dir_ / "a.csv"), table_named);
  EXPECT_EQ(ReadFile(dir_ / "p_mag.csv"), mag_named);
  EXPECT_TRUE(Status().contains(refused)) << Status().toStdString();
  // The later exports too: the magnetometer table of the last log, p.kss, is p_mag.csv.
  window_->ShowStatus(QString());
  window_->Commands().Files().WriteMagTableFile();
  Settle();
  EXPECT_EQ(ReadFile(dir_ / "p_mag.csv"), mag_named);
  EXPECT_TRUE(Status().contains(refused)) << Status().toStdString();
}

#ifndef _WIN32
TEST_F(WindowBatchTest, ALogThatIsNotAFileIsRefused) {
  ASSERT_EQ(mkfifo((dir_ / "pipe.kss").c_str(), 0600), 0);
  Open({"pipe.kss"});
  EXPECT_TRUE(
      Status().contains(ui::ToQString(dir_ / "pipe.kss") + ": cannot open: not a regular file"))
      << Status().toStdString();
}
#endif

// One log with reception stamps an hour apart across a change to summer time, decoded by
// the window (as the program makes it: the system's clock, zone and locale) and by the batch
// tool: the tables and the magnetometer tables are the same bytes.
TEST(RecordTimesTest, TheWindowAndTheBatchToolWriteTheSame) {
  const ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
  TempDir dir;
  fs::create_directory(dir / "window");
  fs::create_directory(dir / "batch");
  loggen::PassOptions options;
  options.beacons = 40;
  options.timestamps = true;
  options.other_stations = true;
  options.start_unix_millis = 1711846800000;  // 2024-03-31 00:00 UTC
  options.interval_ms = 3600 * 1000 + 1234;
  const auto bytes = loggen::GeneratePass(options);
  WriteFile(dir / "window" / "pass.kss", bytes);
  WriteFile(dir / "batch" / "pass.kss", bytes);

  LogDecoder decoder;
  decoder.SetDecimalSeparator(SystemDecimalSeparator().separator);
  ui::MainWindow main_window(decoder);
  ui::FixedFileDialog dialog(ui::ToQString(dir / "window" / "pass.kss"));
  main_window.Commands().Open().SetFileDialog(&dialog);
  main_window.Commands().Open().OpenLogs();
  Settle(main_window.Commands().Worker());
  main_window.Commands().Files().WriteMagTableFile();
  Settle(main_window.Commands().Worker());
  ASSERT_EQ(decoder.RecordCount(), 40);

  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunBatchTool({"--mag", (dir / "batch" / "pass.kss").string()}, out, err), kExitOk)
      << err.str();

  for (const char* name : {"pass_mag.csv", "pass.csv"}) {
    SCOPED_TRACE(name);
    const std::string window = ReadFile(dir / "window" / name);
    EXPECT_FALSE(window.empty());
    EXPECT_EQ(window, ReadFile(dir / "batch" / name));
  }
  const auto lines = ReadCrLfLines(dir / "window" / "pass_mag.csv");
  const std::string first = decoder.Time().Text(decoder.Records(1).time);
  EXPECT_EQ(lines[1].substr(0, first.size() + 1), first + ";");
  EXPECT_NE(first, decoder.Time().Text(decoder.Records(2).time));
}

}  // namespace
}  // namespace oribi2::testing
