// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "decoding/channel_table.h"
#include "ui/common/qt_paths.h"
#include "ui/window/program_icon.h"
#include "ui/window/window_commands.h"
#include "ui/common/ui_style.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

using MainWindowTest = WindowFixture;

// Decodes each byte as one Latin-1 character; the length is passed explicitly because a
// string_view need not end in a null byte.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Before anything is decoded the window shows only the channel table's names and units: value
// boxes are empty, read-only and white, the only chart choice checked is battery voltage, and the
// record scroll bar is disabled at 1 with an empty chart.
TEST_F(MainWindowTest, StartsWithNamesAndUnitsAndNothingElse) {
  EXPECT_EQ(window_->windowTitle(), "Oribi-2 Telemetry Decoder");
  for (int ch = 0; ch < kChannelCount; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(ChannelName(ch)->text(), Latin1(Channel(ch).label));
    EXPECT_EQ(UnitLabel(ch)->text(), Latin1(Channel(ch).unit));
    EXPECT_TRUE(ValueBox(ch)->text().isEmpty());
    EXPECT_TRUE(ValueBox(ch)->isReadOnly());
    EXPECT_EQ(ValueBox(ch)->palette().color(QPalette::Base), ui::kValueWhite);
    EXPECT_EQ(ChartChoice(ch)->isChecked(), ch == channel::kBatteryVoltage);
    EXPECT_TRUE(ChartChoice(ch)->text().isEmpty());
  }
  EXPECT_EQ(ChannelName(20)->text(), "next beacon enabled");
  // These eight channels have no unit, so their unit labels stay empty; NoTextIsClipped counts
  // labels on the same basis.
  for (int ch : {0, 1, 2, 3, 4, 19, 20, 21}) EXPECT_TRUE(UnitLabel(ch)->text().isEmpty()) << ch;
  EXPECT_TRUE(UptimeLine()->text().isEmpty());
  EXPECT_TRUE(RecordPosition()->text().isEmpty());
  EXPECT_TRUE(StatusLine()->text().isEmpty());
  EXPECT_TRUE(Group("ChartGroup")->title().isEmpty());
  EXPECT_FALSE(RecordScrollBar()->isEnabled());
  EXPECT_EQ(RecordScrollBar()->minimum(), 1);
  EXPECT_EQ(RecordScrollBar()->value(), 1);
  // Without tracking the scroll bar emits valueChanged only when the slider is released, not on
  // each step of a drag.
  EXPECT_FALSE(RecordScrollBar()->hasTracking());
  EXPECT_EQ(Chart()->RowCount(), 0);
  EXPECT_EQ(Chart()->toolTip(), "graphical value");
  EXPECT_EQ(OpenAboutDialog(), nullptr);
}

// The client area starts at 728 x 680; the minimum size equals the start size, so the window may
// grow but never shrink below it, and its maximum width lies above 728.
TEST_F(MainWindowTest, StartsAtItsDesignedSizeAndCanBeMadeLarger) {
  window_->show();
  QApplication::processEvents();
  EXPECT_EQ(window_->centralWidget()->size(), QSize(728, 680));
  EXPECT_EQ(window_->minimumSize(), window_->size());
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_GT(window_->maximumWidth(), 728);
  EXPECT_FALSE(window_->windowIcon().isNull());
}

// At 1600 x 1000 the bottom line spans the window: the status text takes the room, the scroll
// bar grows with it, and the panel keeps its place and size.
TEST_F(MainWindowTest, ALargerWindowGivesTheBottomLineItsWidth) {
  window_->show();
  QApplication::processEvents();
  const QWidget* client = window_->centralWidget();
  const QRect status = StatusLine()->geometry();
  const QRect position = RecordPosition()->geometry();
  const QRect scroll = RecordScrollBar()->geometry();
  // QRect::right() is x + width - 1, hence the extra 1: a scroll bar at 632 with width 89 ends at
  // 720, leaving 728 - 720 - 1 = 7 pixels of margin.
  const int right_margin = client->width() - scroll.right() - 1;
  const QRect battery = Group("BatteryGroup")->geometry();
  const QRect field = Group("MagneticFieldGroup")->geometry();

  window_->resize(1600, 1000);
  QApplication::processEvents();
  // The gain over the designed width; requiring more than 800 makes sure the resize to 1600 took
  // effect before the shares are checked.
  const int gained = client->width() - 728;
  ASSERT_GT(gained, 800);
  EXPECT_EQ(RecordScrollBar()->geometry().right(), client->width() - 1 - right_margin);
  // The scroll bar must take at least a third and the status line at least half of the gain, five
  // sixths between them, while the position field keeps its width.
  EXPECT_GE(RecordScrollBar()->width(), scroll.width() + gained / 3);
  EXPECT_GE(StatusLine()->width(), status.width() + gained / 2);
  // Neighbours keep their gaps; the line keeps its distance from the bottom.
  EXPECT_EQ(RecordPosition()->x() - StatusLine()->geometry().right(),
            position.x() - status.right());
  EXPECT_EQ(RecordScrollBar()->x() - RecordPosition()->geometry().right(),
            scroll.x() - position.right());
  EXPECT_EQ(RecordPosition()->width(), position.width());
  // 680 is the client height at start, so this keeps the status line's distance from the bottom
  // edge unchanged.
  EXPECT_EQ(client->height() - StatusLine()->y(), 680 - status.y());
  EXPECT_EQ(Group("BatteryGroup")->geometry(), battery);
  EXPECT_EQ(Group("MagneticFieldGroup")->geometry(), field);
  // A long status is shown whole in the room it now has.
  window_->ShowStatus(QString(110, QLatin1Char('x')) + QStringLiteral(": the reason"));
  EXPECT_FALSE(StatusLine()->Elided());
}

// Each action is found by object name and checked for caption, portable shortcut text, enabled
// state and the menu holding it.
TEST_F(MainWindowTest, MenusCarryTheirNamesAndCaptions) {
  struct Item {
    const char* name;
    const char* caption;
    const char* menu;  // null for the command on the bar itself
    const char* shortcut;
  };
  const Item items[] = {
      {"OpenAction", "&Open", "FileMenu", "Ctrl+O"},
      {"ExitAction", "E&xit", "FileMenu", "Ctrl+Q"},
      {"WriteReportAction", "Write &TLM File", "ExportMenu", ""},
      {"WriteMagTableAction", "Write &Mag File", "ExportMenu", ""},
      {"MessagesAction", "&Messages…", "ViewMenu", "Ctrl+M"},
      {"AboutAction", "&Info", nullptr, ""},
  };
  const QList<QAction*> bar = window_->menuBar()->actions();
  // Three submenus and the Info command placed directly on the bar, so the fourth bar entry is the
  // action itself rather than a menu's action.
  ASSERT_EQ(bar.size(), 4);
  EXPECT_EQ(bar[0]->text(), "&File");
  EXPECT_EQ(bar[0]->menu()->objectName(), "FileMenu");
  EXPECT_EQ(bar[1]->text(), "&TLM File");
  EXPECT_EQ(bar[1]->menu()->objectName(), "ExportMenu");
  EXPECT_EQ(bar[2]->text(), "&View");
  EXPECT_EQ(bar[2]->menu()->objectName(), "ViewMenu");
  EXPECT_EQ(bar[3], Action("AboutAction"));
  for (const Item& item : items) {
    SCOPED_TRACE(item.name);
    auto* action = window_->findChild<QAction*>(item.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), item.caption);
    // PortableText gives the same spelling, such as Ctrl+O, on every platform; an action with no
    // shortcut yields an empty string.
    EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), item.shortcut);
    EXPECT_TRUE(action->isEnabled());
    if (item.menu == nullptr) {
      EXPECT_EQ(action->menu(), nullptr);
    } else {
      EXPECT_TRUE(window_->findChild<QMenu*>(item.menu)->actions().contains(action));
    }
  }
}

struct GeometryCase {
  const char* name;
  QRect rect;
};
// Prints the name and rectangle so a failing case is readable in the test output.
void PrintTo(const GeometryCase& c, std::ostream* out) {
  *out << c.name << " at " << c.rect.x() << ", " << c.rect.y() << " size " << c.rect.width()
       << " x " << c.rect.height();
}

class MainWindowGeometryTest : public WindowFixture,
                               public ::testing::WithParamInterface<GeometryCase> {};

// Widgets are looked up by object names such as ChartChoice(5), and geometry is compared relative
// to each widget's parent, whether the client area or a group box.
TEST_P(MainWindowGeometryTest, FollowsTheLayoutTables) {
  const QWidget* widget = window_->findChild<QWidget*>(GetParam().name);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->geometry(), GetParam().rect);
}

// Twips / 15, relative to the client area or the holding group box.
INSTANTIATE_TEST_SUITE_P(Tables, MainWindowGeometryTest,
                         ::testing::Values(GeometryCase{"BatteryGroup", {8, 16, 233, 129}},
                                           GeometryCase{"StatusGroup", {488, 16, 233, 129}},
                                           GeometryCase{"ZAxisGroup", {488, 152, 233, 113}},
                                           GeometryCase{"MagneticFieldGroup", {8, 272, 713, 49}},
                                           GeometryCase{"ChartGroup", {8, 328, 713, 313}},
                                           GeometryCase{"Chart", {8, 16, 697, 289}},
                                           GeometryCase{"RecordScrollBar", {632, 648, 89, 25}},
                                           GeometryCase{"UptimeLine", {32, 104, 185, 17}},
                                           GeometryCase{"ChartChoice(5)", {8, 24, 17, 17}},
                                           GeometryCase{"ChannelName(20)", {32, 64, 105, 17}},
                                           GeometryCase{"ValueBox(20)", {136, 64, 49, 19}},
                                           GeometryCase{"UnitLabel(20)", {192, 64, 25, 17}},
                                           GeometryCase{"ValueBox(0)", {136, 24, 73, 19}},
                                           GeometryCase{"UnitLabel(1)", {216, 40, 9, 17}},
                                           GeometryCase{"UnitLabel(3)", {208, 56, 17, 17}},
                                           GeometryCase{"ChannelName(19)", {32, 88, 97, 17}},
                                           GeometryCase{"ChartChoice(30)", {248, 24, 17, 17}},
                                           GeometryCase{"ValueBox(30)", {376, 24, 49, 19}},
                                           GeometryCase{"UnitLabel(30)", {432, 24, 33, 17}}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // ChartChoice(5) is listed as ChartChoice5.
                           std::string name = info.param.name;
                           std::erase_if(name, [](char c) { return c == '(' || c == ')'; });
                           return name;
                         });

// All four controls of a row must be children of the row's group box; auto-exclusive radio buttons
// are grouped by their parent, which the next test relies on.
TEST_F(MainWindowTest, RowsSitInTheirGroupBoxes) {
  struct Case {
    int ch;
    const char* group;
  };
  const Case cases[] = {
      {5, "BatteryGroup"},        {28, "BatteryGroup"},       {0, "CountersGroup"},
      {4, "CountersGroup"},       {21, "StatusGroup"},        {19, "StatusGroup"},
      {25, "XAxisGroup"},         {9, "YAxisGroup"},          {27, "ZAxisGroup"},
      {29, "MagneticFieldGroup"}, {30, "MagneticFieldGroup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    // Each helper returns its own widget type, so all four are cast to QWidget* to give the
    // initializer list one element type.
    for (QWidget* control :
         {static_cast<QWidget*>(ChartChoice(c.ch)), static_cast<QWidget*>(ChannelName(c.ch)),
          static_cast<QWidget*>(ValueBox(c.ch)), static_cast<QWidget*>(UnitLabel(c.ch))}) {
      EXPECT_EQ(control->parentWidget(), Group(c.group));
    }
  }
}

// Clicking 6 leaves 5 checked, so they sit in different boxes; clicking 7 then unchecks 6, so
// those two share one; 29 and 30 share the magnetic field box and toggle each other.
TEST_F(MainWindowTest, ChartChoicesAreExclusiveOnlyWithinTheirGroupBox) {
  ChartChoice(6)->click();
  EXPECT_TRUE(ChartChoice(6)->isChecked());
  EXPECT_TRUE(ChartChoice(5)->isChecked());

  ChartChoice(7)->click();
  EXPECT_FALSE(ChartChoice(6)->isChecked());
  EXPECT_TRUE(ChartChoice(5)->isChecked());

  ChartChoice(29)->click();
  ChartChoice(30)->click();
  EXPECT_FALSE(ChartChoice(29)->isChecked());
  EXPECT_TRUE(ChartChoice(30)->isChecked());
  ChartChoice(29)->click();
  EXPECT_TRUE(ChartChoice(29)->isChecked());
  EXPECT_FALSE(ChartChoice(30)->isChecked());
}

// Every non-empty label, the about dialog's included, must fit its text's width and its font's
// height.
TEST_F(MainWindowTest, NoTextIsClipped) {
  // The widest caption that the chart's group box can get is a channel name.
  window_->SelectChartChannel(20);
  window_->ShowAboutDialog();
  ui::AboutDialog* about = OpenAboutDialog();
  ASSERT_NE(about, nullptr);
  ASSERT_EQ(about->parentWidget(), window_.get());  // so its labels are among the window's
  int labels = 0;
  for (const QLabel* label : window_->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    ++labels;
    const QFontMetrics metrics(label->font());
    // Trailing spaces draw nothing.
    QString drawn = label->text();
    while (drawn.endsWith(QLatin1Char(' '))) drawn.chop(1);
    EXPECT_LE(metrics.horizontalAdvance(drawn), label->contentsRect().width())
        << label->objectName().toStdString() << " \"" << label->text().toStdString() << "\"";
    EXPECT_LE(metrics.height(), label->height()) << label->objectName().toStdString();
  }
  // The six beyond the channel rows match the about dialog's title, version line, two captions and
  // two addresses.
  EXPECT_EQ(labels, 2 * kChannelCount - 8 + 6);  // eight channels have no unit
  for (int ch = 0; ch < kChannelCount; ++ch) {
    // Fixing the point size keeps the width check from passing on text that was merely shrunk.
    EXPECT_DOUBLE_EQ(ChannelName(ch)->font().pointSizeF(), ui::kRegularPoints) << ch;
  }
  for (const QGroupBox* box : window_->findChildren<QGroupBox*>()) {
    // Room for the frame's corner and the caption's margins on both sides.
    EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->title()), box->width() - 16)
        << box->objectName().toStdString();
  }
  about->close();
}

// Group captions are bold: 9.75 points on the chart box, 8.25 points and caption grey on the seven
// data boxes.
TEST_F(MainWindowTest, CaptionsUseTheirOwnFontsAndColours) {
  const QFont chart_caption = Group("ChartGroup")->font();
  EXPECT_TRUE(chart_caption.bold());
  EXPECT_DOUBLE_EQ(chart_caption.pointSizeF(), 9.75);
  for (const char* name : {"BatteryGroup", "CountersGroup", "StatusGroup", "XAxisGroup",
                           "YAxisGroup", "ZAxisGroup", "MagneticFieldGroup"}) {
    SCOPED_TRACE(name);
    const QGroupBox* box = Group(name);
    EXPECT_TRUE(box->font().bold());
    EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 8.25);
    EXPECT_EQ(box->palette().color(QPalette::WindowText), ui::kCaptionGrey);
  }
  // The captions' bold grey does not reach the rows.
  EXPECT_FALSE(ChannelName(5)->font().bold());
  EXPECT_NE(ChannelName(5)->palette().color(QPalette::WindowText), ui::kCaptionGrey);
  EXPECT_FALSE(ValueBox(5)->font().bold());
  // The status and position fields are frameless line edits, so their text colour comes from the
  // Text role rather than WindowText, and the position reads right-aligned.
  EXPECT_EQ(StatusLine()->palette().color(QPalette::Text), ui::kCaptionGrey);
  EXPECT_FALSE(StatusLine()->hasFrame());
  EXPECT_FALSE(RecordPosition()->hasFrame());
  EXPECT_TRUE(RecordPosition()->alignment() & Qt::AlignRight);
}

// Exit must delete an open about dialog, observed once the posted deferred deletion is flushed.
TEST_F(MainWindowTest, ExitClosesTheAboutBox) {
  window_->ShowAboutDialog();
  QPointer<ui::AboutDialog> about = OpenAboutDialog();
  Action("ExitAction")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(about.isNull());
  // Exit told the application to end; a short event loop of its own clears that again for the
  // tests that follow.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  // exec() starts a loop whose first pass runs the queued exit(0), so it returns at once.
  QCoreApplication::exec();
}

// ShowInformation blocks in the message box's own event loop; the zero-delay timer fires inside
// that loop, records what the box shows and accepts it so the call returns.
TEST_F(MainWindowTest, ShowsCoreMessagesAsInformationBoxes) {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer::singleShot(0, qApp, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->accept();
  });
  window_->ShowInformation("Start record can not be greater then End record...!");
  EXPECT_EQ(title, "Oribi-2 Telemetry Decoder");
  EXPECT_EQ(text, "Start record can not be greater then End record...!");
  EXPECT_EQ(icon, QMessageBox::Information);
}

// Closing the main window must take the about dialog down with it, observed after the deferred
// deletion is flushed.
TEST_F(MainWindowTest, ClosingTheWindowClosesTheAboutBox) {
  window_->show();
  window_->ShowAboutDialog();
  QPointer<ui::AboutDialog> about = OpenAboutDialog();
  window_->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(about.isNull());
}

// The run is held on the worker at its first frame while the user presses a key and clicks an
// option button: the window's event loop handles both before the run ends.
TEST_F(MainWindowTest, InputQueuedDuringALongRunIsHandledBeforeTheRunEnds) {
  window_->show();
  // Thirty records decoded first give the scroll bar a range of 1 to 30 for the End key to reach.
  DecodeBeacons(30);
  const auto log = dir_ / "long.kss";
  WriteBeaconLog(
      log, 500, [](std::int64_t i) { return static_cast<std::uint16_t>(i); },
      [](std::int64_t) { return std::uint16_t{1}; });
  RunLatch latch;
  // Stops the worker at the run's first frame, so the window's thread stays free to handle input
  // while the run is still busy.
  latch.HoldAt(1, RunLatch::At::kFirstFrame);
  decoder_.AddRunListener(&latch);
  window_->Commands().Open().OpenPaths({ui::ToQString(log)});
  // Blocks until the worker is held, so the posted input is certain to arrive mid-run.
  latch.WaitUntilHeld();

  QCoreApplication::postEvent(RecordScrollBar(),
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
  QRadioButton* option = ChartChoice(3);
  const QPointF centre = QRectF(option->rect()).center();
  const QPointF global = option->mapToGlobal(centre);
  // Press and release are posted with widget-local and global positions of the button's centre; on
  // release no button is held any more, hence NoButton.
  QCoreApplication::postEvent(option, new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                      Qt::LeftButton, Qt::LeftButton,
                                                      Qt::NoModifier));
  QCoreApplication::postEvent(option, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                      Qt::LeftButton, Qt::NoButton,
                                                      Qt::NoModifier));
  // Dispatches the posted key and mouse events on the main thread while the worker stays held.
  QCoreApplication::processEvents();
  // 30 is the maximum set by the earlier decode, since the held run has added no records yet.
  EXPECT_EQ(RecordScrollBar()->value(), 30) << "the key went to the scroll bar";
  EXPECT_TRUE(option->isChecked()) << "the click charted channel 3";
  EXPECT_EQ(Group("ChartGroup")->title(), ChannelName(3)->text());
  EXPECT_EQ(window_->Model().Busy(), ui::BatchModel::Activity::kDecoding) << "the run goes on";
  EXPECT_FALSE(window_->Commands().Worker().Idle());

  // After release the run finishes; its end resets the chart choice to battery voltage, replacing
  // the channel 3 chosen mid-run.
  latch.Release();
  Settle();
  EXPECT_EQ(decoder_.RecordCount(), 500);
  EXPECT_EQ(window_->Model().Busy(), ui::BatchModel::Activity::kIdle);
  EXPECT_TRUE(ChartChoice(channel::kBatteryVoltage)->isChecked()) << "the run's end charts it";
}

// The place a window was closed in, as the next start finds it. Without a window manager (Xvfb,
// offscreen) the frame is the window itself.
TEST_F(MainWindowTest, OpensAtTheSizeAndPlaceItWasClosedIn) {
  window_->PlaceAtStart();
  window_->show();
  QApplication::processEvents();
  const QRect designed = window_->geometry();
  // A rectangle unlike the designed one in both place and size: with the window designed at 100,
  // 80 it would sit at 57, 45 and be 180 wider and 120 taller.
  const QRect left(designed.x() / 2 + 7, designed.y() / 2 + 5, designed.width() + 180,
                   designed.height() + 120);
  window_->setGeometry(left);
  QApplication::processEvents();
  ASSERT_EQ(window_->geometry(), left);
  window_->close();

  // A second window on the same decoder must reopen at the geometry the first one was closed with.
  ui::MainWindow again(decoder_);
  again.PlaceAtStart();
  again.show();
  QApplication::processEvents();
  EXPECT_EQ(again.geometry(), left);
  EXPECT_EQ(again.windowState(), Qt::WindowNoState);
  again.close();
}

TEST_F(MainWindowTest, OpensMaximisedWhenClosedMaximised) {
  window_->PlaceAtStart();
  window_->show();
  window_->showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(window_->windowState() & Qt::WindowMaximized);
  window_->close();

  ui::MainWindow again(decoder_);
  again.PlaceAtStart();
  // The maximised state is restored by PlaceAtStart itself, before the window is shown.
  EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
  again.show();
  QApplication::processEvents();
  EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
  again.close();
}

TEST_F(MainWindowTest, StartsCentredAtItsDesignedSizeWhenNothingIsRemembered) {
  window_->PlaceAtStart();
  window_->show();
  QApplication::processEvents();
  EXPECT_EQ(window_->centralWidget()->size(), QSize(728, 680));
  // Compared against the available area, which leaves out panels that the screen reserves.
  const QRect screen = window_->screen()->availableGeometry();
  // Centred to the pixel, as far as an odd size allows.
  EXPECT_LE(std::abs(window_->frameGeometry().center().x() - screen.center().x()), 2);
  EXPECT_LE(std::abs(window_->frameGeometry().center().y() - screen.center().y()), 2);
}

TEST(ProgramIconTest, IsA64PixelSquarePicture) {
  const QImage image = ui::ProgramPixmap().toImage();
  EXPECT_EQ(image.size(), QSize(64, 64));
  // A centre pixel unlike the corner shows the picture is not one flat fill.
  EXPECT_NE(image.pixelColor(32, 32), image.pixelColor(0, 0));
}

}  // namespace
}  // namespace oribi2::testing
