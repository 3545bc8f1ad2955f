/*
 * Checks the record panel that a batch decode leaves behind, reached through the form's accessors.
 * HScroll1 moves from record 1 to the record count, Text2 shows "#position / count", Text1(ch)
 * shows each channel's display text and Label3 shows the uptime. Each test decodes fresh batches
 * through the fixture and inspects the widgets as soon as DecodeLogFile returns. Keys sent to the
 * bar and clicks on Option1 buttons change what is shown. A later batch clamps the position to its
 * own count and charts channel 5 again.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include "exports/display_text.h"
#include "exports/number_text.h"
#include "ui/qt_paths.h"
#include "ui/ui_style.h"
#include "ui/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

using RecordViewTest = WindowFixture;

TEST_F(RecordViewTest, TheRunEndShowsTheRecordAtThePositionInItsDisplayForms) {
  DecodeBeacons(12);
  EXPECT_TRUE(form_->HScroll1()->isEnabled());
  EXPECT_EQ(form_->HScroll1()->maximum(), 12);
  EXPECT_EQ(form_->Text2()->text(), "#1 / 12");
  const auto& values = decoder_.Records(1).values;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    EXPECT_EQ(form_->Text1(ch)->text().toStdString(),
              DisplayText(ch, values[static_cast<std::size_t>(ch)], form_->DecimalSeparator()))
        << "channel " << ch;
  }
  // The expected value is computed by hand: 572 is 571 + 1 from DecodeBeacons' first generator at
  // record 1, so 9.779749 - 572 * 0.010101 = 4.001977.
  EXPECT_EQ(form_->Text1(5)->text().toStdString(),
            FixedText(9.779749 - 572 * 0.010101, form_->DecimalSeparator()));
  EXPECT_EQ(form_->Label3()->text(), "0d 00:00:00 since last reboot ");
}

TEST_F(RecordViewTest, APositionBeyondTheNewBatchComesBackToItsLastRecord) {
  DecodeBeacons(60);
  form_->HScroll1()->setValue(57);
  EXPECT_EQ(form_->Text2()->text(), "#57 / 60");
  DecodeBeacons(30);
  // The position is clamped to the new last record, not reset to 1.
  EXPECT_EQ(form_->HScroll1()->value(), 30);
  EXPECT_EQ(form_->Text2()->text(), "#30 / 30");
  EXPECT_EQ(form_->Text1(5)->text().toStdString(),
            FixedText(decoder_.Records(30).values[5], form_->DecimalSeparator()));
}

TEST_F(RecordViewTest, ARunWithoutRecordsShowsNothingOfAnEarlierBatch) {
  DecodeBeacons(5);
  const auto empty = dir_ / "empty.kss";
  WriteFile(empty, std::string());
  // The batch is started on the decoder directly. The empty log decodes successfully and leaves
  // nothing of the 5 earlier records on screen.
  decoder_.StartBatch();
  ASSERT_TRUE(decoder_.DecodeLogFile(empty));
  EXPECT_EQ(form_->Text2()->text(), "#0 / 0");
  EXPECT_EQ(form_->HScroll1()->maximum(), 0);
  EXPECT_EQ(form_->HScroll1()->minimum(), 0);
  for (int ch = 0; ch < kChannelCount; ++ch) EXPECT_TRUE(form_->Text1(ch)->text().isEmpty()) << ch;
  EXPECT_TRUE(form_->Label3()->text().isEmpty());
}

TEST_F(RecordViewTest, KeysStepThroughTheRecords) {
  DecodeBeacons(40);
  QScrollBar* bar = form_->HScroll1();
  const struct {
    int key;
    int expected;
  } steps[] = {{Qt::Key_Right, 2},  {Qt::Key_PageDown, 12}, {Qt::Key_Left, 11},
               {Qt::Key_PageUp, 1}, {Qt::Key_End, 40},      {Qt::Key_Home, 1}};
  // Steps chain from the previous value: a single step moves 1, a page moves 10 (2 to 12, then 11
  // to 1), End goes to 40 and Home to 1.
  for (const auto& s : steps) {
    QKeyEvent press(QEvent::KeyPress, s.key, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    EXPECT_EQ(bar->value(), s.expected) << "key " << s.key;
    EXPECT_EQ(form_->Text2()->text(), QStringLiteral("#%1 / 40").arg(s.expected));
  }
}

TEST_F(RecordViewTest, TheRunEndChartsChannel5AsAClickOnItsButtonDoes) {
  DecodeBeacons(3);
  // Channel 15 shares its group box with channel 5, channel 6 has a box of its own.
  for (int clicked : {15, 6}) {
    SCOPED_TRACE(clicked);
    form_->Option1(clicked)->click();
    ASSERT_EQ(form_->Frame(1)->title(), form_->Label1(clicked)->text());
    // The new batch charts channel 5 again whatever was clicked. Option1(15) shares a group box
    // with 5, so it ends up unchecked.
    DecodeBeacons(4);
    EXPECT_EQ(form_->MSChart1()->RowCount(), 4);
    EXPECT_EQ(form_->MSChart1()->Value(2), decoder_.Records(2).values[5]);
    EXPECT_EQ(form_->Frame(1)->title(), "Battery Voltage    ");
    for (int ch = 0; ch < kChannelCount; ++ch) {
      EXPECT_EQ(form_->Text1(ch)->palette().color(QPalette::Base),
                ch == 5 ? ui::kHighlightYellow : ui::kValueWhite)
          << "box " << ch;
    }
    EXPECT_TRUE(form_->Option1(5)->isChecked());
    EXPECT_FALSE(form_->Option1(15)->isChecked());
  }
  EXPECT_TRUE(form_->Option1(6)->isChecked()) << "a click on 5 leaves other group boxes alone";
}

}  // namespace
}  // namespace oribi2::testing
