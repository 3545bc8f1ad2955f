/*
 * Checks the main window as it stands before any log is loaded: captions and empty values at
 * start, the fixed client size and window flags, the menus, widget geometry against the layout
 * tables, which group box holds each row, radio exclusivity per box, that no label is clipped, the
 * caption fonts and colours, that Exit and closing destroy the about box, how core messages are
 * shown, and the program icon. Tests that depend on showing, deferred deletion or a modal box
 * drive those events themselves, with processEvents, sendPostedEvents, a zero-delay timer or a
 * short exec.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <string>

#include "decoding/channel_table.h"
#include "ui/program_icon.h"
#include "ui/ui_style.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

using MainWindowTest = WindowFixture;

// Converts by explicit length, so the string_view needs no terminating null.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

TEST_F(MainWindowTest, StartsWithLabelsAndNothingElse) {
  ui::MainWindow& form = *form_;
  EXPECT_EQ(form.windowTitle(), "Oribi-2 Telemetry Decoder");
  for (int ch = 0; ch < kChannelCount; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(form.Label1(ch)->text(), Latin1(Channel(ch).label));
    EXPECT_EQ(form.Label2(ch)->text(), Latin1(Channel(ch).unit));
    EXPECT_TRUE(form.Text1(ch)->text().isEmpty());
    EXPECT_TRUE(form.Text1(ch)->isReadOnly());
    EXPECT_EQ(form.Text1(ch)->palette().color(QPalette::Base), ui::kValueWhite);
    // Only channel 5's option starts checked.
    EXPECT_EQ(form.Option1(ch)->isChecked(), ch == 5);
    EXPECT_TRUE(form.Option1(ch)->text().isEmpty());
  }
  EXPECT_EQ(form.Label1(20)->text(), "next beacon enabled");
  // These are the eight channels without a unit, which the label count in NoTextIsClipped also
  // relies on.
  for (int ch : {0, 1, 2, 3, 4, 19, 20, 21}) EXPECT_TRUE(form.Label2(ch)->text().isEmpty()) << ch;
  EXPECT_TRUE(form.Label3()->text().isEmpty());
  EXPECT_TRUE(form.Text2()->text().isEmpty());
  EXPECT_TRUE(form.Text4()->text().isEmpty());
  EXPECT_TRUE(form.Frame(1)->title().isEmpty());
  EXPECT_FALSE(form.HScroll1()->isEnabled());
  EXPECT_EQ(form.HScroll1()->minimum(), 1);
  EXPECT_EQ(form.HScroll1()->value(), 1);
  // Without tracking, the scroll bar reports a new value only when the thumb is released, not
  // while it is dragged.
  EXPECT_FALSE(form.HScroll1()->hasTracking());
  EXPECT_EQ(form.MSChart1()->RowCount(), 0);
  EXPECT_EQ(form.MSChart1()->toolTip(), "graphical value");
  EXPECT_EQ(form.AboutBox(), nullptr);
}

TEST_F(MainWindowTest, HasFixedClientAreaAndNoMinimiseOrMaximise) {
  form_->show();
  QApplication::processEvents();
  EXPECT_EQ(form_->ClientArea()->size(), QSize(728, 680));
  // Equal minimum and maximum sizes make the window impossible to resize.
  EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
  const Qt::WindowFlags flags = form_->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(form_->windowIcon().isNull());
}

TEST_F(MainWindowTest, MenusCarryTheirNamesAndCaptions) {
  struct Item {
    const char* name;
    const char* caption;
    const char* menu;  // null for the command on the bar itself
  };
  const Item items[] = {
      {"MenuFileOpen", "Open", "MnuFile"},
      {"MenuFileExit", "Exit", "MnuFile"},
      {"WriteTLMFile", "Write TLM File", "MnuSettings"},
      {"MnuWriteMagFile", "Write Mag File", "MnuSettings"},
      {"MnuInfo", "Info", nullptr},
  };
  const QList<QAction*> bar = form_->menuBar()->actions();
  // File and TLM File open menus, while Info is an action placed directly on the bar.
  ASSERT_EQ(bar.size(), 3);
  EXPECT_EQ(bar[0]->text(), "File");
  EXPECT_EQ(bar[0]->menu()->objectName(), "MnuFile");
  EXPECT_EQ(bar[1]->text(), "TLM File");
  EXPECT_EQ(bar[1]->menu()->objectName(), "MnuSettings");
  EXPECT_EQ(bar[2], form_->MnuInfo());
  for (const Item& item : items) {
    SCOPED_TRACE(item.name);
    auto* action = form_->findChild<QAction*>(item.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), item.caption);
    EXPECT_TRUE(action->shortcut().isEmpty());
    EXPECT_TRUE(action->isEnabled());
    if (item.menu == nullptr) {
      EXPECT_EQ(action->menu(), nullptr);
    } else {
      EXPECT_TRUE(form_->findChild<QMenu*>(item.menu)->actions().contains(action));
    }
  }
}

struct GeometryCase {
  const char* name;
  QRect rect;
};

class MainWindowGeometryTest : public WindowFixture,
                               public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(MainWindowGeometryTest, FollowsTheLayoutTables) {
  const QWidget* widget = form_->findChild<QWidget*>(GetParam().name);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->geometry(), GetParam().rect);
}

// Twips / 15, relative to the client area or the holding group box.
INSTANTIATE_TEST_SUITE_P(
    Tables, MainWindowGeometryTest,
    ::testing::Values(
        GeometryCase{"Frame2", {8, 16, 233, 129}}, GeometryCase{"Frame4", {488, 16, 233, 129}},
        GeometryCase{"Frame7", {488, 152, 233, 113}}, GeometryCase{"Frame8", {8, 272, 713, 49}},
        GeometryCase{"Frame1", {8, 328, 713, 313}}, GeometryCase{"MSChart1", {8, 16, 697, 289}},
        GeometryCase{"HScroll1", {632, 648, 89, 25}}, GeometryCase{"Label3", {32, 104, 185, 17}},
        GeometryCase{"Option1(5)", {8, 24, 17, 17}}, GeometryCase{"Label1(20)", {32, 64, 105, 17}},
        GeometryCase{"Text1(20)", {136, 64, 49, 19}}, GeometryCase{"Label2(20)", {192, 64, 25, 17}},
        GeometryCase{"Text1(0)", {136, 24, 73, 19}}, GeometryCase{"Label2(1)", {216, 40, 9, 17}},
        GeometryCase{"Label2(3)", {208, 56, 17, 17}}, GeometryCase{"Label1(19)", {32, 88, 97, 17}},
        GeometryCase{"Option1(30)", {248, 24, 17, 17}},
        GeometryCase{"Text1(30)", {376, 24, 49, 19}},
        GeometryCase{"Label2(30)", {432, 24, 33, 17}}),
    [](const auto& info) {
      // gtest parameter names allow only letters, digits and underscores, so the parentheses are
      // stripped: "Option1(5)" becomes "Option15".
      std::string name = info.param.name;
      std::erase_if(name, [](char c) { return c == '(' || c == ')'; });
      return name;
    });

TEST_F(MainWindowTest, RowsSitInTheirGroupBoxes) {
  struct Case {
    int ch;
    int frame;
  };
  for (const Case c : {Case{5, 2}, Case{28, 2}, Case{0, 3}, Case{4, 3}, Case{21, 4}, Case{19, 4},
                       Case{25, 5}, Case{9, 6}, Case{27, 7}, Case{29, 8}, Case{30, 8}}) {
    SCOPED_TRACE(c.ch);
    for (QWidget* control :
         {static_cast<QWidget*>(form_->Option1(c.ch)), static_cast<QWidget*>(form_->Label1(c.ch)),
          static_cast<QWidget*>(form_->Text1(c.ch)), static_cast<QWidget*>(form_->Label2(c.ch))}) {
      // Each of a channel's four controls is a child of the group box that holds its row.
      EXPECT_EQ(control->parentWidget(), form_->Frame(c.frame));
    }
  }
}

TEST_F(MainWindowTest, OptionButtonsAreExclusiveOnlyWithinTheirGroupBox) {
  // Clicking 6 leaves 5 checked, so they are in different boxes; clicking 7 then unchecks 6, so 6
  // and 7 share one.
  form_->Option1(6)->click();
  EXPECT_TRUE(form_->Option1(6)->isChecked());
  EXPECT_TRUE(form_->Option1(5)->isChecked());

  form_->Option1(7)->click();
  EXPECT_FALSE(form_->Option1(6)->isChecked());
  EXPECT_TRUE(form_->Option1(5)->isChecked());

  // Channels 29 and 30 share Frame8, so each click unchecks the other.
  form_->Option1(29)->click();
  form_->Option1(30)->click();
  EXPECT_FALSE(form_->Option1(29)->isChecked());
  EXPECT_TRUE(form_->Option1(30)->isChecked());
  form_->Option1(29)->click();
  EXPECT_TRUE(form_->Option1(29)->isChecked());
  EXPECT_FALSE(form_->Option1(30)->isChecked());
}

TEST_F(MainWindowTest, NoTextIsClipped) {
  // The widest caption that Frame1 can get is a channel label.
  form_->Option1_Click(20);
  form_->ShowInfo();
  ui::AboutDialog* info = form_->AboutBox();
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->parentWidget(), form_.get());  // so its labels are among the window's
  int labels = 0;
  for (const QLabel* label : form_->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    ++labels;
    const QFontMetrics metrics(label->font());
    // Trailing spaces draw nothing.
    QString drawn = label->text();
    while (drawn.endsWith(QLatin1Char(' '))) drawn.chop(1);
    // contentsRect excludes the label's margins, so only the space that can really be drawn in
    // counts.
    EXPECT_LE(metrics.horizontalAdvance(drawn), label->contentsRect().width())
        << label->objectName().toStdString() << " \"" << label->text().toStdString() << "\"";
    EXPECT_LE(metrics.height(), label->height()) << label->objectName().toStdString();
  }
  // A label for every channel, a unit label for all but the eight unitless channels, and six other
  // labels that carry text.
  EXPECT_EQ(labels, 2 * kChannelCount - 8 + 6);  // eight channels have no unit
  for (int ch = 0; ch < kChannelCount; ++ch) {
    EXPECT_DOUBLE_EQ(form_->Label1(ch)->font().pointSizeF(), ui::kRegularPoints) << ch;
  }
  for (const QGroupBox* box : form_->findChildren<QGroupBox*>()) {
    // Room for the frame's corner and the caption's margins on both sides.
    EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->title()), box->width() - 16)
        << box->objectName().toStdString();
  }
  info->close();
}

TEST_F(MainWindowTest, CaptionsUseTheirOwnFontsAndColours) {
  // Frame1's caption is larger than the other group boxes', and only those others use the grey
  // caption colour.
  const QFont frame1 = form_->Frame(1)->font();
  EXPECT_TRUE(frame1.bold());
  EXPECT_DOUBLE_EQ(frame1.pointSizeF(), 9.75);
  for (int n = 2; n <= 8; ++n) {
    SCOPED_TRACE(n);
    const QGroupBox* box = form_->Frame(n);
    EXPECT_TRUE(box->font().bold());
    EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 8.25);
    EXPECT_EQ(box->palette().color(QPalette::WindowText), ui::kCaptionGrey);
  }
  // The captions' bold grey does not reach the rows.
  EXPECT_FALSE(form_->Label1(5)->font().bold());
  EXPECT_NE(form_->Label1(5)->palette().color(QPalette::WindowText), ui::kCaptionGrey);
  EXPECT_FALSE(form_->Text1(5)->font().bold());
  EXPECT_EQ(form_->Text4()->palette().color(QPalette::Text), ui::kCaptionGrey);
  EXPECT_FALSE(form_->Text4()->hasFrame());
  EXPECT_FALSE(form_->Text2()->hasFrame());
  EXPECT_TRUE(form_->Text2()->alignment() & Qt::AlignRight);
}

TEST_F(MainWindowTest, ExitClosesTheAboutBox) {
  form_->ShowInfo();
  QPointer<ui::AboutDialog> info = form_->AboutBox();
  form_->MenuFileExit()->trigger();
  // Deferred deletes are only processed when sent explicitly; the QPointer becomes null once the
  // box is destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(info.isNull());
  // Exit told the application to end; a short event loop of its own clears that again for the
  // tests that follow.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

TEST_F(MainWindowTest, ShowsCoreMessagesAsInformationBoxes) {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The zero-delay timer fires inside the modal box's own event loop, records what it shows and
  // accepts it, so ShowInformation can return.
  QTimer::singleShot(0, qApp, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->accept();
  });
  form_->ShowInformation("Start record can not be greater then End record...!");
  EXPECT_EQ(title, "Oribi-2 Telemetry Decoder");
  EXPECT_EQ(text, "Start record can not be greater then End record...!");
  EXPECT_EQ(icon, QMessageBox::Information);
}

TEST_F(MainWindowTest, ClosingTheWindowClosesTheAboutBox) {
  form_->show();
  form_->ShowInfo();
  QPointer<ui::AboutDialog> info = form_->AboutBox();
  form_->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(info.isNull());
}

TEST(ProgramIconTest, IsA64PixelSquarePicture) {
  const QImage image = ui::ProgramPixmap().toImage();
  EXPECT_EQ(image.size(), QSize(64, 64));
  // A centre pixel that differs from the corner shows the icon is not a single flat colour.
  EXPECT_NE(image.pixelColor(32, 32), image.pixelColor(0, 0));
}

}  // namespace
}  // namespace oribi2::testing
