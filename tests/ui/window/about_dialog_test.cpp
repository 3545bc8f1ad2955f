// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/about_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

#include "ui/common/ui_style.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

using AboutDialogTest = WindowFixture;

// Opened through the menu action, the dialog must be modeless, keep a fixed 323 x 184 size and
// grey background, and show both addresses as underlined blue plain text with link opening turned
// off, so a click on them launches nothing.
TEST_F(AboutDialogTest, ShowsTitleVersionAndAddresses) {
  Action("AboutAction")->trigger();
  ui::AboutDialog* about = OpenAboutDialog();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  EXPECT_FALSE(about->isModal());
  EXPECT_EQ(about->windowTitle(), "Info");
  EXPECT_EQ(about->size(), QSize(323, 184));
  EXPECT_EQ(about->palette().color(QPalette::Window), ui::kAboutGrey);
  const auto label = [&](const char* name) { return Find<QLabel>(*about, name); };
  EXPECT_EQ(label("Title")->text(), "Oribi-2 Telemetry Decoder");
  EXPECT_EQ(label("VersionLine")->text(), "Version 0.4    (June 22, 2013)");
  const QGroupBox* version_frame = Find<QGroupBox>(*about, "VersionFrame");
  // The version line must sit inside the untitled VersionFrame group box, which draws only a
  // border around it.
  EXPECT_EQ(label("VersionLine")->parentWidget(), version_frame);
  EXPECT_TRUE(version_frame->title().isEmpty());
  EXPECT_EQ(label("HomepageCaption")->text(), "Homepage:");
  EXPECT_EQ(label("EmailCaption")->text(), "e-mail:");
  for (const QLabel* address : {label("Homepage"), label("Email")}) {
    EXPECT_FALSE(address->text().isEmpty());
    EXPECT_TRUE(address->font().underline());
    EXPECT_EQ(address->palette().color(QPalette::WindowText), ui::kAddressBlue);
    EXPECT_EQ(address->textFormat(), Qt::PlainText);
    EXPECT_FALSE(address->openExternalLinks());
  }
  const QLabel* picture = label("Picture");
  ASSERT_FALSE(picture->pixmap().isNull());
  EXPECT_EQ(picture->pixmap().size(), QSize(64, 64));
  EXPECT_EQ(picture->frameShape(), QFrame::Box);
  about->close();
}

// A second trigger while the dialog is open must hand back the same dialog, and once the first has
// been deleted the next trigger must build a new one that shows the same version line.
TEST_F(AboutDialogTest, ASecondAboutKeepsTheSameBoxAndAClosedOneComesBackNew) {
  window_->show();
  Action("AboutAction")->trigger();
  // Held in a QPointer because the dialog is deleted later in this test; the pointer turns null
  // then instead of dangling.
  QPointer<ui::AboutDialog> first = OpenAboutDialog();
  Action("AboutAction")->trigger();
  EXPECT_EQ(OpenAboutDialog(), first.data());
  EXPECT_EQ(window_->findChildren<ui::AboutDialog*>().size(), 1);

  first->close();
  // Closing only posts a DeferredDelete; with no event loop running, flushing it here is what
  // actually destroys the dialog.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(OpenAboutDialog(), nullptr);

  Action("AboutAction")->trigger();
  ASSERT_NE(OpenAboutDialog(), nullptr);
  EXPECT_EQ(Find<QLabel>(*OpenAboutDialog(), "VersionLine")->text(),
            "Version 0.4    (June 22, 2013)");
  EXPECT_EQ(window_->findChildren<ui::AboutDialog*>().size(), 1);
  OpenAboutDialog()->close();
}

}  // namespace
}  // namespace oribi2::testing
