// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/fitted_text.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <sstream>
#include <string>

#include "loggen/log_generator.h"
#include "ui/panel/record_view.h"
#include "ui/common/ui_style.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

QImage Picture(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image);
  return image;
}

// A plain line edit like `box` showing `text` at `font` with its cursor at `cursor`.
QImage PlainPicture(const QLineEdit& box, const QString& text, const QFont& font, int cursor) {
  QLineEdit plain;
  plain.setReadOnly(true);
  plain.setFrame(box.hasFrame());
  plain.setTextMargins(box.textMargins());
  plain.setAlignment(box.alignment());
  plain.setPalette(box.palette());
  plain.setFont(font);
  plain.resize(box.size());
  plain.setText(text);
  plain.setCursorPosition(cursor);
  return Picture(plain);
}

// What the user sees: `box` draws `shown` whole at its font, as a plain line edit draws it
// when no part of it is scrolled out of view.
void ExpectDraws(ui::FittedLineEdit& box, const QString& shown) {
  const QImage from_start = PlainPicture(box, shown, box.font(), 0);
  EXPECT_EQ(from_start, PlainPicture(box, shown, box.font(), static_cast<int>(shown.size())))
      << "\"" << shown.toStdString() << "\" does not fit the box whole";
  EXPECT_EQ(Picture(box), from_start) << "the box does not draw \"" << shown.toStdString() << "\"";
}

struct ValueCase {
  const char* name;
  int ch;
  const char* text;
  enum { kWholeAtPanelFont, kWholeSmaller, kCut } shows;
};
void PrintTo(const ValueCase& c, std::ostream* out) {
  *out << "channel " << c.ch << " \"" << c.text << "\"";
}

class ValueBoxTest : public WindowFixture, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueBoxTest, ShowsTheValueWholeOrVisiblyCutNeverByItsTail) {
  const ValueCase& c = GetParam();
  ui::FittedLineEdit& box = *ValueBox(c.ch);
  // Highlighted, as after a click, and filled after an earlier, longer value.
  window_->SelectChartChannel(c.ch);
  box.setText(QStringLiteral("-88888888888.88"));
  box.setText(QString::fromLatin1(c.text));
  EXPECT_EQ(box.text(), QString::fromLatin1(c.text)) << "the text itself stays whole";
  const double points = box.font().pointSizeF();
  switch (c.shows) {
    case ValueCase::kWholeAtPanelFont:
      EXPECT_DOUBLE_EQ(points, ui::kRegularPoints);
      EXPECT_FALSE(box.Elided());
      ExpectDraws(box, box.text());
      EXPECT_TRUE(box.toolTip().isEmpty());
      break;
    case ValueCase::kWholeSmaller:
      EXPECT_LT(points, ui::kRegularPoints);
      EXPECT_GE(points, ui::kFloorPoints);
      EXPECT_FALSE(box.Elided());
      ExpectDraws(box, box.text());
      break;
    case ValueCase::kCut: {
      EXPECT_DOUBLE_EQ(points, ui::kFloorPoints);
      const QString shown = box.DisplayedText();
      ASSERT_TRUE(shown.endsWith(kEllipsis)) << shown.toStdString();
      EXPECT_GE(shown.size(), 4);
      EXPECT_TRUE(box.text().startsWith(shown.chopped(1))) << shown.toStdString();
      ExpectDraws(box, shown);
      EXPECT_EQ(box.toolTip(), box.text());
      break;
    }
  }
  EXPECT_EQ(box.palette().color(QPalette::Base), ui::kHighlightYellow);
  EXPECT_TRUE(box.alignment() & Qt::AlignLeft);
}

// Channel 7 and 19 have narrow boxes, channel 0 a wide one.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueBoxTest,
    ::testing::Values(ValueCase{"Short", 7, "3.71", ValueCase::kWholeAtPanelFont},
                      ValueCase{"SevenDigitsNarrow", 7, "1234567", ValueCase::kWholeAtPanelFont},
                      ValueCase{"SevenWideCharacters", 22, "-327680", ValueCase::kWholeAtPanelFont},
                      ValueCase{"TenDigitsWide", 0, "4294967295", ValueCase::kWholeAtPanelFont},
                      ValueCase{"LongNegative", 7, "-34900.31", ValueCase::kWholeSmaller},
                      ValueCase{"EightDigitsNarrow", 4, "12345678", ValueCase::kWholeSmaller},
                      ValueCase{"TenDigitsNarrow", 19, "4294967295", ValueCase::kCut},
                      ValueCase{"LongestCurrent", 15, "-351288.05", ValueCase::kCut},
                      ValueCase{"FarTooLong", 0, "-12345678901234567.00", ValueCase::kCut}),
    [](const auto& info) { return std::string(info.param.name); });

using PanelTest = WindowFixture;

TEST_F(PanelTest, EveryValueOfTheSamplePassShowsWholeAtThePanelFont) {
  // The same bytes as samples/pass.kss.
  loggen::PassOptions options;
  options.beacons = 300;
  options.seed = 1;
  options.other_stations = true;
  options.timestamps = true;
  const auto path = dir_ / "pass.kss";
  WriteFile(path, loggen::GeneratePass(options));
  StartBatch();
  ASSERT_TRUE(decoder_.DecodeLogFile(path));
  ASSERT_EQ(decoder_.RecordCount(), 300);
  for (std::int64_t n = 1; n <= 300; ++n) {
    window_->Commands().View().ShowRecord(n);
    for (int ch = 0; ch < kChannelCount; ++ch) {
      const ui::FittedLineEdit& box = *ValueBox(ch);
      ASSERT_DOUBLE_EQ(box.font().pointSizeF(), ui::kRegularPoints)
          << "record " << n << ", channel " << ch << ": " << box.text().toStdString();
      ASSERT_FALSE(box.Elided());
    }
  }
}

TEST_F(PanelTest, AValueThatFitsAgainReturnsToThePanelFont) {
  ui::FittedLineEdit& box = *ValueBox(19);
  box.setText(QStringLiteral("4294967295"));
  ASSERT_TRUE(box.Elided());
  box.setText(QStringLiteral("17"));
  EXPECT_DOUBLE_EQ(box.font().pointSizeF(), ui::kRegularPoints);
  EXPECT_FALSE(box.Elided());
  EXPECT_TRUE(box.toolTip().isEmpty());
  ExpectDraws(box, QStringLiteral("17"));
}

class PositionBoxTest : public WindowFixture, public ::testing::WithParamInterface<std::int64_t> {};

TEST_P(PositionBoxTest, ShowsTheWholePositionRightAligned) {
  const std::int64_t records = GetParam();
  if (records <= 10'000) {
    DecodeBeacons(records);
    RecordScrollBar()->setValue(static_cast<int>(records));
  } else {
    // Too many to decode here: the text the view writes for the last of them.
    window_->ShowRecordPosition(records, records);
  }
  ui::FittedLineEdit& box = *RecordPosition();
  const QString expected = QStringLiteral("#%1 / %1").arg(records);
  EXPECT_EQ(box.text(), expected);
  EXPECT_FALSE(box.Elided());
  ExpectDraws(box, expected);
  EXPECT_TRUE(box.alignment() & Qt::AlignRight);
}

INSTANTIATE_TEST_SUITE_P(Counts, PositionBoxTest,
                         ::testing::Values(std::int64_t{1}, std::int64_t{10'000},
                                           std::int64_t{10'000'000}));

TEST_F(PanelTest, ThePositionGrowsToItsLeftAndTheStatusLineEndsBeforeIt) {
  const QRect position = RecordPosition()->geometry();
  const QRect status = StatusLine()->geometry();
  // Where the layout puts the position's right edge, and the scroll bar beside it.
  EXPECT_EQ(position.right(), (8400 + 975) / 15 - 1);
  EXPECT_EQ(position.top(), 648);
  EXPECT_EQ(position.height(), 19);
  EXPECT_GT(position.width(), 975 / 15);
  EXPECT_EQ(RecordScrollBar()->geometry(), QRect(632, 648, 89, 25));
  EXPECT_EQ(status.left(), 8);
  EXPECT_EQ(status.top(), 648);
  EXPECT_LT(status.right(), position.left());
}

// The reason stands at the end of a message: the path before it gives way, never the reason.
TEST_F(PanelTest, ALongStatusKeepsItsReasonWithTheWholeTextInTheTooltip) {
  ui::FittedLineEdit& status = *StatusLine();
  const QString text = QStringLiteral("/home/operator/ground-station/archive/passes/2024/03/") +
                       QStringLiteral("2024-03-15.kss: cannot open: No such file or directory");
  window_->ShowStatus(text);
  ASSERT_TRUE(status.Elided());
  const QString shown = status.DisplayedText();
  const qsizetype cut = shown.indexOf(kEllipsis);
  ASSERT_GE(cut, 0) << shown.toStdString();
  ASSERT_LT(cut, shown.size() - 1) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("2024-03-15.kss: cannot open: No such file or directory"))
      << shown.toStdString();
  EXPECT_TRUE(text.startsWith(shown.left(cut)));
  EXPECT_TRUE(text.endsWith(shown.mid(cut + 1)));
  ExpectDraws(status, shown);
  EXPECT_EQ(status.toolTip(), text);

  window_->ShowStatus(QStringLiteral("short"));
  EXPECT_FALSE(status.Elided());
  EXPECT_TRUE(status.toolTip().isEmpty());
}

TEST_F(PanelTest, ALongFileLineIsCutInTheMiddleWithTheWholeTextInTheTooltip) {
  ui::ElidedLabel& label = *UptimeLine();
  const QString path = QStringLiteral("/home/operator/ground-station/passes/2024-03-15.kss");
  const QString text = "File: " + path;
  window_->ShowFileBeingDecoded(path);
  ASSERT_EQ(label.text(), text);
  const QString shown = label.DisplayedText();
  const qsizetype cut = shown.indexOf(kEllipsis);
  ASSERT_GT(cut, 0) << shown.toStdString();
  EXPECT_TRUE(text.startsWith(shown.left(cut)));
  EXPECT_TRUE(text.endsWith(shown.mid(cut + 1)));
  EXPECT_TRUE(shown.startsWith(QStringLiteral("File: /"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral(".kss"))) << shown.toStdString();
  EXPECT_EQ(label.toolTip(), text);
  // Drawn as a plain label of the same kind draws the shortened text.
  QLabel plain(shown);
  plain.setFont(label.font());
  plain.setPalette(label.palette());
  plain.resize(label.size());
  EXPECT_EQ(Picture(label), Picture(plain));

  window_->ShowUptime(QStringLiteral("0d 00:00:02 since last reboot "));
  EXPECT_EQ(label.DisplayedText(), label.text());
  EXPECT_TRUE(label.toolTip().isEmpty());
}

}  // namespace
}  // namespace oribi2::testing
