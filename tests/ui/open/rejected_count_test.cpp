// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <string>

#include "support/frames.h"
#include "ui/common/qt_paths.h"
#include "ui/open/open_command.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

constexpr std::uint64_t kStampMillis = 1'710'498'060'000;  // 2024-03-15 10:21:00 UTC

// One parameter: the frames written into the log and the status text expected after opening it.
struct CountCase {
  const char* name;
  std::vector<Bytes> frames;
  QString status;
};
// Makes gtest print only the case name for a parameter.
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class RejectedCountTest : public WindowFixture, public ::testing::WithParamInterface<CountCase> {};

// A reception stamp is used, not rejected: it is counted apart, and a log without stamps reads as
// it always has.
TEST_P(RejectedCountTest, StampsAreCountedApartFromRejectedFrames) {
  const auto log = dir_ / "station.kss";
  WriteFile(log, KissLog(GetParam().frames));
  window_->Commands().Open().OpenPaths({ui::ToQString(log)});
  EXPECT_EQ(StatusLine()->text(), GetParam().status);
  // The log's tool-tip line repeats the status from its second ", " part on: for "1 file(s), 2
  // records, 1 frames rejected" that is "2 records, 1 frames rejected".
  EXPECT_TRUE(StatusLine()->toolTip().contains(ui::ShownName(QDir::toNativeSeparators(
                                                   ui::ToQString(log))) +
                                               ": " + GetParam().status.section(", ", 1)))
      << StatusLine()->toolTip().toStdString();
}

// A station frame counts as rejected. Stamp frames leave the rejected count alone and only add a
// stamp count at the end.
INSTANTIATE_TEST_SUITE_P(
    Logs, RejectedCountTest,
    ::testing::Values(
        CountCase{"WithoutStamps",
                  {Beacon(1), StationFrame(), Beacon(2)},
                  "1 file(s), 2 records, 1 frames rejected"},
        CountCase{"StampBeforeEveryBeacon",
                  {StampFrame(kStampMillis), Beacon(1), StampFrame(kStampMillis + 10'000),
                   Beacon(2), StampFrame(kStampMillis + 20'000), Beacon(3)},
                  "1 file(s), 3 records, 0 frames rejected, 3 stamps"},
        CountCase{"StampsAndARejectedFrame",
                  {StampFrame(kStampMillis), Beacon(1), StampFrame(kStampMillis + 10'000),
                   StationFrame()},
                  "1 file(s), 1 records, 1 frames rejected, 2 stamps"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oribi2::testing
