/*
 * Tests the Info box that the main window opens from its menu, reached through the fixture's
 * form_. The first test checks the box's size, colours, texts, address labels and image, and that
 * it is shown without being modal. The second test checks that triggering the menu again reuses
 * the open box and that only one such child exists. It also checks that closing the box deletes
 * it, clears the window's pointer, and lets the next trigger build a fresh box.
 */
#include "ui/about_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

#include "ui/ui_style.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

using AboutDialogTest = WindowFixture;

TEST_F(AboutDialogTest, ShowsTitleVersionAndAddresses) {
  form_->MnuInfo()->trigger();
  ui::AboutDialog* info = form_->AboutBox();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->isVisible());
  EXPECT_FALSE(info->isModal());
  EXPECT_EQ(info->windowTitle(), "Info");
  EXPECT_EQ(info->size(), QSize(323, 184));
  EXPECT_EQ(info->palette().color(QPalette::Window), ui::kAboutGrey);
  EXPECT_EQ(info->Label1()->text(), "Oribi-2 Telemetry Decoder");
  EXPECT_EQ(info->Label2()->text(), "Version 0.4    (June 22, 2013)");
  EXPECT_EQ(info->Label2()->parentWidget(), info->Frame1());
  EXPECT_TRUE(info->Frame1()->title().isEmpty());
  EXPECT_EQ(info->Label6()->text(), "Homepage:");
  EXPECT_EQ(info->Label7()->text(), "e-mail:");
  // Both address labels must show plain text and must not open links on their own.
  for (const QLabel* address : {info->Label4(), info->Label5()}) {
    EXPECT_FALSE(address->text().isEmpty());
    EXPECT_TRUE(address->font().underline());
    EXPECT_EQ(address->palette().color(QPalette::WindowText), ui::kAddressBlue);
    EXPECT_EQ(address->textFormat(), Qt::PlainText);
    EXPECT_FALSE(address->openExternalLinks());
  }
  ASSERT_FALSE(info->Image1()->pixmap().isNull());
  EXPECT_EQ(info->Image1()->pixmap().size(), QSize(64, 64));
  EXPECT_EQ(info->Image1()->frameShape(), QFrame::Box);
  info->close();
}

TEST_F(AboutDialogTest, ASecondInfoKeepsTheSameBoxAndAClosedOneComesBackNew) {
  form_->show();
  form_->MnuInfo()->trigger();
  QPointer<ui::AboutDialog> first = form_->AboutBox();
  form_->MnuInfo()->trigger();
  EXPECT_EQ(form_->AboutBox(), first.data());
  EXPECT_EQ(form_->findChildren<ui::AboutDialog*>().size(), 1);

  first->close();
  // The box is deleted only when posted deferred-delete events run. Flushing them here lets
  // QPointer show that the box is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  // The window must not keep a pointer to the deleted box.
  EXPECT_EQ(form_->AboutBox(), nullptr);

  form_->MnuInfo()->trigger();
  ASSERT_NE(form_->AboutBox(), nullptr);
  EXPECT_EQ(form_->AboutBox()->Label2()->text(), "Version 0.4    (June 22, 2013)");
  // A count of 1 shows that the old box did not linger and that only one new box was added.
  EXPECT_EQ(form_->findChildren<ui::AboutDialog*>().size(), 1);
  form_->AboutBox()->close();
}

}  // namespace
}  // namespace oribi2::testing
