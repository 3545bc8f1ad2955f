// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/panel/record_navigation.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

using RecordNavigationTest = WindowFixture;

// Sends only a press, with no release, straight to the widget and synchronously.
void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(widget, &press);
}

// The long step is one hundredth of the count, rounded down, but never under 100: 10,099 gives 100
// and 123,456 gives 1,234.
TEST(LongStepTest, IsOneInAHundredAndAtLeastAHundred) {
  EXPECT_EQ(ui::LongStep(50), 100);
  EXPECT_EQ(ui::LongStep(10'099), 100);
  EXPECT_EQ(ui::LongStep(1'000'000), 10'000);
  EXPECT_EQ(ui::LongStep(123'456), 1'234);
}

// With 25,000 records the long step is 250. Ctrl+PageDown from 1 reaches 251, then 501. Plain
// PageDown adds 10. Ctrl+PageUp from 11 stops at 1. At 25,000 a further step stays there.
TEST_F(RecordNavigationTest, CtrlPageKeysStepOneInAHundredAndHomeEndReachTheEnds) {
  DecodeBeacons(25'000);
  QScrollBar* bar = RecordScrollBar();
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    int expected;
  } steps[] = {
      {Qt::Key_PageDown, Qt::ControlModifier, 251}, {Qt::Key_PageDown, Qt::ControlModifier, 501},
      {Qt::Key_PageDown, Qt::NoModifier, 511},      {Qt::Key_PageUp, Qt::ControlModifier, 261},
      {Qt::Key_PageUp, Qt::ControlModifier, 11},    {Qt::Key_PageUp, Qt::ControlModifier, 1},
      {Qt::Key_End, Qt::NoModifier, 25'000},        {Qt::Key_PageDown, Qt::ControlModifier, 25'000},
      {Qt::Key_Left, Qt::NoModifier, 24'999},       {Qt::Key_Home, Qt::NoModifier, 1},
  };
  for (const auto& s : steps) {
    PressKey(bar, s.key, s.modifiers);
    EXPECT_EQ(bar->value(), s.expected) << "key " << s.key << " to " << s.expected;
    EXPECT_EQ(RecordPosition()->text(), QStringLiteral("#%1 / 25000").arg(s.expected));
  }
}

// A click in the middle of the bar must give it focus. The focus frame is checked by the colour at
// x 1, halfway down the bar.
TEST_F(RecordNavigationTest, TheScrollBarTakesTheFocusWhenClicked) {
  DecodeBeacons(30);
  window_->show();
  QApplication::setActiveWindow(window_.get());
  QApplication::processEvents();
  QScrollBar* bar = RecordScrollBar();
  EXPECT_FALSE(bar->hasFocus());
  EXPECT_TRUE(bar->focusPolicy() & Qt::ClickFocus);
  const QPoint middle = bar->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, middle, bar->mapToGlobal(middle), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, middle, bar->mapToGlobal(middle), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &release);
  QApplication::processEvents();
  EXPECT_TRUE(bar->hasFocus());
  // The focus shows: a frame in the highlight colour.
  const QImage focused = bar->grab().toImage();
  EXPECT_EQ(focused.pixelColor(1, bar->height() / 2), bar->palette().color(QPalette::Highlight));
}

// Check returns an empty message and sets record only for a whole number from 1 to the count,
// ignoring surrounding spaces. A number too large to hold is reported as out of range rather than
// malformed, and record stays 0 on every refusal.
TEST(GoToRecordDialogTest, TakesAWholeNumberFromOneToTheCountAndSaysWhatIsWrongOtherwise) {
  const struct {
    const char* text;
    std::int64_t record;  // 0: refused
    const char* message;
  } cases[] = {
      {"1", 1, ""},
      {" 640 ", 640, ""},
      {"1000", 1000, ""},
      {"0", 0, "0 is not a record of this batch. Enter a record number from 1 to 1000."},
      {"1001", 0, "1001 is not a record of this batch. Enter a record number from 1 to 1000."},
      {"-3", 0, "-3 is not a record of this batch. Enter a record number from 1 to 1000."},
      {"99999999999999999999", 0,
       "99999999999999999999 is not a record of this batch. Enter a record number from 1 to 1000."},
      {"12a", 0, "\"12a\" is not a whole number. Enter a record number from 1 to 1000."},
      {"1.5", 0, "\"1.5\" is not a whole number. Enter a record number from 1 to 1000."},
      {"", 0, "Enter a record number from 1 to 1000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t record = 0;
    EXPECT_EQ(ui::GoToRecordDialog::Check(QString::fromLatin1(c.text), 1000, record), c.message);
    EXPECT_EQ(record, c.record);
  }
}

// The timer runs inside the dialog's modal loop. Each text is entered with Return: a bad one keeps
// the dialog open with its message, and a good one closes it and moves bar, position and chart
// marker together.
TEST_F(RecordNavigationTest, CtrlGGoesToTheRecordTypedAndRefusesBadInputInTheDialog) {
  DecodeBeacons(500);
  window_->show();
  QStringList messages;
  // Typed in turn into the one dialog: the bad ones keep it open with its message.
  const QStringList typed = {"abc", "501", "321"};
  QTimer::singleShot(0, qApp, [&] {
    auto* dialog = qobject_cast<ui::GoToRecordDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Go to record");
    EXPECT_EQ(dialog->Field()->text(), "1");
    for (const QString& text : typed) {
      dialog->Field()->setText(text);
      PressKey(dialog->Field(), Qt::Key_Return, Qt::NoModifier);
      messages.append(dialog->isVisible() ? dialog->Message() : QStringLiteral("closed"));
    }
  });
  Action("GoToRecordAction")->trigger();
  EXPECT_EQ(messages, QStringList({"\"abc\" is not a whole number. Enter a record number from 1 "
                                   "to 500.",
                                   "501 is not a record of this batch. Enter a record number "
                                   "from 1 to 500.",
                                   "closed"}));
  EXPECT_EQ(RecordScrollBar()->value(), 321);
  EXPECT_EQ(RecordPosition()->text(), "#321 / 500");
  EXPECT_EQ(Chart()->Marker(), 321);
  EXPECT_EQ(Action("GoToRecordAction")->shortcut().toString(QKeySequence::PortableText), "Ctrl+G");
}

// With no records the action reports in the status line instead of taking a number.
TEST_F(RecordNavigationTest, CtrlGWithoutRecordsSaysSo) {
  Action("GoToRecordAction")->trigger();
  EXPECT_EQ(StatusLine()->text(), "Go to record: no records decoded");
}

}  // namespace
}  // namespace oribi2::testing
