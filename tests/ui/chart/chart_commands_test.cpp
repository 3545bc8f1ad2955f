// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/chart_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QXmlStreamReader>

#include "ui/common/qt_paths.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

// Before each test: the window is shown, 200 beacons are decoded and laid out, and every save
// question is routed to the AskingDialog.
class ChartCommandsTest : public WindowFixture {
 protected:
  void SetUp() override {
    window_->show();
    DecodeBeacons(200);
    QApplication::processEvents();
    // This runs after the fixture has built the window, so that Commands reaches the window's
    // chart commands.
    Commands().SetSaveDialog(&dialog_);
  }
  // Keeps every question and gives `answer`.
  struct AskingDialog : ui::SaveDialog {
    explicit AskingDialog(ChartCommandsTest& test) : test(test) {}
    // Records the title, the proposed file name without its folder, and the filter, joined by " |
    // ". It returns whatever `answer` holds; empty means the dialog was cancelled.
    QString ChooseSavePath(const ui::SaveQuestion& q) override {
      test.asked.append(q.title + " | " + QFileInfo(q.proposed).fileName() + " | " + q.filter);
      return test.answer;
    }
    ChartCommandsTest& test;
  };
  ui::ChartCommands& Commands() { return window_->Commands().Chart(); }
  // Builds a path inside the fixture's dir_ folder.
  QString Q(const std::string& name) { return ui::ToQString(dir_ / name); }

  QStringList asked;
  QString answer;
  // Declared after asked and answer, and holds a reference to the whole fixture so that it can
  // reach both.
  AskingDialog dialog_{*this};
};

TEST_F(ChartCommandsTest, TheChartsMenuOffersSaveAndCopy) {
  const QMenu* menu = Find<QMenu>(*window_, "ChartMenu");
  ASSERT_NE(menu, nullptr);
  QStringList captions;
  for (const QAction* action : menu->actions()) captions.append(action->text());
  // The empty captions are the menu's separators.
  EXPECT_EQ(captions, QStringList({"Save Chart as &PNG…", "Save Chart as S&VG…", "&Copy Chart", "",
                                   "&Time Axis", "&Second Channel", "&Remove Second Channel", "",
                                   "Times in &UTC", "Times in &Local Time"}));
  EXPECT_EQ(Chart()->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(ChartCommandsTest, APngIsTheChartAtTwiceItsPixelsWithItsCaption) {
  answer = Q("battery.png");
  Action("SaveChartPngAction")->trigger();
  EXPECT_EQ(asked, QStringList{"Save Chart as PNG | Battery Voltage.png | PNG pictures (*.png)"});
  EXPECT_EQ(StatusLine()->text(), answer + " written");
  QImage picture;
  ASSERT_TRUE(picture.load(answer, "PNG"));
  // The PNG holds twice the viewport's pixels in each direction.
  EXPECT_EQ(picture.size(), Chart()->viewport()->size() * 2);
  // The caption as the title: the top rows hold far more dark text than on screen.
  const QImage screen = Chart()->grab().toImage();
  auto dark_in_top_rows = [](const QImage& image, int rows) {
    int dark = 0;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
    }
    return dark;
  };
  // The saved picture's top 50 rows match the 25 on screen at double scale. They must hold more
  // than four times as many dark pixels, plus 100, which only a title line adds.
  EXPECT_GT(dark_in_top_rows(picture, 50), 4 * dark_in_top_rows(screen, 25) + 100);
  // The window's chart keeps no title.
  EXPECT_TRUE(Chart()->chart()->title().isEmpty());
}

TEST_F(ChartCommandsTest, AnSvgParsesAsXmlAndNamesTheChannelAndItsUnit) {
  ChartChoice(7)->click();
  answer = Q("current.svg");
  Action("SaveChartSvgAction")->trigger();
  EXPECT_EQ(StatusLine()->text(), answer + " written");
  QFile file(answer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QString text;
  while (!xml.atEnd()) {
    // All character data is gathered, separated by spaces. Reading to the end also checks that the
    // whole file is well-formed XML.
    if (xml.readNext() == QXmlStreamReader::Characters) text += xml.text().toString() + " ";
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(text.contains(ChannelName(7)->text().trimmed())) << text.toStdString();
  EXPECT_TRUE(text.contains(UnitLabel(7)->text())) << text.toStdString();
}

TEST_F(ChartCommandsTest, AFailureGoesToTheStatusLineAndLeavesNoFileBehind) {
  const auto log = dir_ / "log200.kss";
  ASSERT_TRUE(std::filesystem::exists(log));
  // The decoded log becomes one of the batch's logs, and the test expects a save over it to fail
  // with a status message.
  decoder_.SetBatchLogs({log});
  const auto log_bytes = ReadFile(log);
  struct Case {
    QString path;
    ui::ChartCommands::Format format;
  };
  const Case cases[] = {
      {ui::ToQString(log), ui::ChartCommands::Format::kPng},
      {ui::ToQString(log), ui::ChartCommands::Format::kSvg},
      {Q("no such folder/chart.png"), ui::ChartCommands::Format::kPng},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    Commands().SaveChartTo(c.path, c.format);
    EXPECT_TRUE(StatusLine()->text().startsWith(c.path + ": not written: "))
        << StatusLine()->text().toStdString();
  }
  // The byte comparison shows that neither the PNG nor the SVG attempt touched the log.
  EXPECT_EQ(ReadFile(log), log_bytes);
  // A failed save into a missing folder does not create that folder.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no such folder"));
}

TEST_F(ChartCommandsTest, CancellingTheDialogWritesNothing) {
  window_->ShowStatus("before");
  // An empty answer is a cancel. The question is still asked once, and the status line keeps its
  // earlier text.
  answer.clear();
  Action("SaveChartPngAction")->trigger();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(StatusLine()->text(), "before");
}

TEST_F(ChartCommandsTest, CopyPutsTheChartOnTheClipboard) {
  Action("CopyChartAction")->trigger();
  // A copy is taken at the viewport's own size, unlike the doubled PNG.
  EXPECT_EQ(QApplication::clipboard()->image().size(), Chart()->viewport()->size());
  EXPECT_EQ(StatusLine()->text(), "Chart copied");
}

}  // namespace
}  // namespace oribi2::testing
