// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include "decoding/channel_values.h"
#include "exports/display_text.h"
#include "exports/number_text.h"
#include "ui/common/qt_paths.h"
#include "ui/common/ui_style.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

using RecordViewTest = WindowFixture;

TEST_F(RecordViewTest, TheRunEndShowsTheRecordAtThePositionInItsDisplayForms) {
  DecodeBeacons(12);
  EXPECT_TRUE(RecordScrollBar()->isEnabled());
  EXPECT_EQ(RecordScrollBar()->maximum(), 12);
  EXPECT_EQ(RecordPosition()->text(), "#1 / 12");
  const auto values = ChannelValues(decoder_.Records(1));
  for (int ch = 0; ch < kChannelCount; ++ch) {
    EXPECT_EQ(ValueBox(ch)->text().toStdString(),
              DisplayText(ch, values[static_cast<std::size_t>(ch)], window_->DecimalSeparator()))
        << "channel " << ch;
  }
  // The expected text is worked out by hand rather than through DisplayText: 572 is 571 + 1 from
  // DecodeBeacons' first generator at record 1, so 9.779749 - 572 * 0.010101 = 4.001977 before
  // FixedText formats it with the window's separator.
  EXPECT_EQ(ValueBox(5)->text().toStdString(),
            FixedText(9.779749 - 572 * 0.010101, window_->DecimalSeparator()));
  // The expected uptime keeps its trailing space.
  EXPECT_EQ(UptimeLine()->text(), "0d 00:00:00 since last reboot ");
}

// A batch of 30 has no record 57, so the position is clamped to the new last record instead of
// going back to 1, and the value boxes follow it.
TEST_F(RecordViewTest, APositionBeyondTheNewBatchComesBackToItsLastRecord) {
  DecodeBeacons(60);
  RecordScrollBar()->setValue(57);
  EXPECT_EQ(RecordPosition()->text(), "#57 / 60");
  DecodeBeacons(30);
  EXPECT_EQ(RecordScrollBar()->value(), 30);
  EXPECT_EQ(RecordPosition()->text(), "#30 / 30");
  EXPECT_EQ(ValueBox(5)->text().toStdString(),
            FixedText(ChannelValue(decoder_.Records(30), 5), window_->DecimalSeparator()));
}

// This StartBatch is the fixture's, which also hands the new store to the window's model. An empty
// log still decodes successfully, and the range collapses to 0..0 with every box and the uptime
// line cleared, so nothing of the earlier 5 records stays.
TEST_F(RecordViewTest, ARunWithoutRecordsShowsNothingOfAnEarlierBatch) {
  DecodeBeacons(5);
  const auto empty = dir_ / "empty.kss";
  WriteFile(empty, std::string());
  StartBatch();
  ASSERT_TRUE(decoder_.DecodeLogFile(empty));
  EXPECT_EQ(RecordPosition()->text(), "#0 / 0");
  EXPECT_EQ(RecordScrollBar()->maximum(), 0);
  EXPECT_EQ(RecordScrollBar()->minimum(), 0);
  for (int ch = 0; ch < kChannelCount; ++ch) EXPECT_TRUE(ValueBox(ch)->text().isEmpty()) << ch;
  EXPECT_TRUE(UptimeLine()->text().isEmpty());
}

// Each step starts from where the previous one left the bar, so the order matters: single steps
// move 1, pages move 10 (2 to 12, then 11 to 1), and End and Home go to 40 and 1.
TEST_F(RecordViewTest, KeysStepThroughTheRecords) {
  DecodeBeacons(40);
  QScrollBar* bar = RecordScrollBar();
  const struct {
    int key;
    int expected;
  } steps[] = {{Qt::Key_Right, 2},  {Qt::Key_PageDown, 12}, {Qt::Key_Left, 11},
               {Qt::Key_PageUp, 1}, {Qt::Key_End, 40},      {Qt::Key_Home, 1}};
  for (const auto& s : steps) {
    QKeyEvent press(QEvent::KeyPress, s.key, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    EXPECT_EQ(bar->value(), s.expected) << "key " << s.key;
    EXPECT_EQ(RecordPosition()->text(), QStringLiteral("#%1 / 40").arg(s.expected));
  }
}

TEST_F(RecordViewTest, TheRunEndChartsTheBatteryVoltageAsAClickOnItsButtonDoes) {
  DecodeBeacons(3);
  // Channel 15 shares its group box with channel 5, channel 6 has a box of its own.
  for (int clicked : {15, 6}) {
    SCOPED_TRACE(clicked);
    ChartChoice(clicked)->click();
    ASSERT_EQ(Group("ChartGroup")->title(), ChannelName(clicked)->text());
    // Whatever was clicked, a new batch charts channel 5 again with one row per record. Only box 5
    // is highlighted and its button is checked, which unchecks 15 because the two share a group
    // box.
    DecodeBeacons(4);
    EXPECT_EQ(Chart()->RowCount(), 4);
    EXPECT_EQ(Chart()->Value(2), ChannelValue(decoder_.Records(2), 5));
    EXPECT_EQ(Group("ChartGroup")->title(), "Battery Voltage    ");
    for (int ch = 0; ch < kChannelCount; ++ch) {
      EXPECT_EQ(ValueBox(ch)->palette().color(QPalette::Base),
                ch == 5 ? ui::kHighlightYellow : ui::kValueWhite)
          << "box " << ch;
    }
    EXPECT_TRUE(ChartChoice(5)->isChecked());
    EXPECT_FALSE(ChartChoice(15)->isChecked());
  }
  // Radio buttons are exclusive only within their group box, so the button last clicked there
  // stays checked.
  EXPECT_TRUE(ChartChoice(6)->isChecked()) << "a click on 5 leaves other group boxes alone";
}

}  // namespace
}  // namespace oribi2::testing
