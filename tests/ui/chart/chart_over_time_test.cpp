// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QLineSeries>
#include <QGraphicsLineItem>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <cmath>
#include <fstream>

#include "loggen/log_generator.h"
#include "ui/chart/chart_view_menu.h"
#include "ui/window/window_commands.h"
#include "ui/chart/line_layer.h"
#include "ui/common/qt_paths.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

constexpr std::int64_t kStart = 1711846800000;  // 2024-03-31 01:00 UTC
// One hour in milliseconds.
constexpr std::int64_t kHour = 3600000;
constexpr int kPassBeacons = 40;

class ChartOverTimeTest : public WindowFixture {
 protected:
  // Only the window is shown here; each test decodes its own log.
  void SetUp() override { window_->show(); }

  // Three passes of kPassBeacons beacons 10 s apart, hours apart, with reception stamps, and
  // `unstamped` beacons without.
  void DecodePasses(std::int64_t unstamped = 0) {
    const auto path = dir_ / "passes.kss";
    {
      // The stream lives in its own block, so the file is closed and complete before the window
      // opens it.
      std::ofstream out(path, std::ios::binary);
      // The passes start 0, 5 and 11 hours after kStart. Each seed comes from its pass's start
      // hour, so the passes differ from one another and are the same on every run.
      for (const std::int64_t start : {kStart, kStart + 5 * kHour, kStart + 11 * kHour}) {
        loggen::PassOptions options;
        options.beacons = kPassBeacons;
        options.timestamps = true;
        options.start_unix_millis = start;
        options.seed = static_cast<std::uint32_t>(start / kHour);
        loggen::WritePass(options, out);
      }
      loggen::PassOptions plain;
      plain.beacons = unstamped;
      // The unstamped beacons are written after the stamped passes, so they are numbered from 121
      // on.
      if (unstamped > 0) loggen::WritePass(plain, out);
    }
    window_->Commands().Open().OpenPaths({ui::ToQString(path)});
    Settle();
    QApplication::processEvents();
    // ASSERT in a void helper ends only the helper. The test itself goes on unless it checks for
    // fatal failures.
    ASSERT_EQ(decoder_.RecordCount(), 3 * kPassBeacons + unstamped);
  }

  QWidget* Viewport() const { return Chart()->viewport(); }
  QPoint AtX(double x) const {
    const QRectF plot = Chart()->chart()->plotArea();
    const QPointF middle = Chart()->chart()->mapToScene(plot.center());
    return QPoint(static_cast<int>(std::lround(Chart()->ViewXOf(x))),
                  Chart()->mapFromScene(middle).y());
  }
  void Click(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             QWidget* target = nullptr) {
    // Press and release go to the viewport by default. Tests can send them, with modifiers, to
    // another widget such as a channel button.
    if (target == nullptr) target = Viewport();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        modifiers);
      QApplication::sendEvent(target, &event);
    }
  }
  // The records whose times lie in the chart's range.
  std::vector<std::int64_t> RecordsInView() const {
    std::vector<std::int64_t> records;
    for (std::int64_t i = 1; i <= decoder_.RecordCount(); ++i) {
      const RecordTime t = decoder_.Records(i).time;
      // On the time axis x is the record's time in milliseconds; otherwise it is the record
      // number.
      const double x = Chart()->HorizontalAxis() == ui::ChannelChart::Axis::kTime
                           ? static_cast<double>(t.Millis())
                           : static_cast<double>(i);
      // On the record axis every record counts. On the time axis only records with a reception
      // stamp count, since the others are left off that axis.
      if ((Chart()->HorizontalAxis() == ui::ChannelChart::Axis::kRecord || t.FromStamp()) &&
          x >= Chart()->VisibleLow() && x <= Chart()->VisibleHigh()) {
        records.push_back(i);
      }
    }
    return records;
  }
};

TEST_F(ChartOverTimeTest, TheTimeAxisShowsThePassesApartWithTheirTimesOfDay) {
  DecodePasses();
  EXPECT_EQ(Chart()->HorizontalAxis(), ui::ChannelChart::Axis::kRecord);
  Action("TimeAxisAction")->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Chart()->HorizontalAxis(), ui::ChannelChart::Axis::kTime);
  // One run per pass: the hours between them break the line.
  const ui::LineRuns& runs = Chart()->FirstLayer()->Runs();
  // The three passes, hours apart, make three separate runs. The first run starts at record 1's
  // time and the last ends at the last stamped record's time.
  ASSERT_EQ(runs.runs.size(), 3u);
  EXPECT_EQ(runs.runs[0].front().x, static_cast<double>(decoder_.Records(1).time.Millis()));
  EXPECT_EQ(runs.runs[2].back().x,
            static_cast<double>(decoder_.Records(3 * kPassBeacons).time.Millis()));
  EXPECT_EQ(Chart()->TimeAxisTitle(), "UTC, 2024-03-31");
  // Either the exact hourly labels are shown, or at least five labels; the tick spacing depends on
  // the plot's width.
  EXPECT_TRUE(Chart()->TimeLabels() ==
              std::vector<QString>({"02:00", "03:00", "04:00", "05:00", "06:00", "07:00",
                                    "08:00", "09:00", "10:00", "11:00", "12:00"}) ||
              Chart()->TimeLabels().size() >= 5);
  // The view's statistics for the first channel count all 120 stamped records.
  EXPECT_EQ(Chart()->ViewStatistics(0).count, 3 * kPassBeacons);
  // Back to record numbers: the chart as before.
  Action("TimeAxisAction")->trigger();
  EXPECT_EQ(Chart()->HorizontalAxis(), ui::ChannelChart::Axis::kRecord);
  // Back on the record axis all 120 points are drawn again.
  EXPECT_EQ(Chart()->DrawnPointCount(), 3 * kPassBeacons);
  EXPECT_EQ(Chart()->DrawnPoints().front().x(), 1.0) << "the line by record number again";
}

TEST_F(ChartOverTimeTest, RecordsWithoutReceptionTimeAreLeftOutWithANote) {
  DecodePasses(7);
  Action("TimeAxisAction")->trigger();
  // The line holds only the 120 stamped records; the 7 others are counted in the axis title.
  EXPECT_EQ(Chart()->Line().Count(), 3 * kPassBeacons);
  EXPECT_EQ(Chart()->TimeAxisTitle(),
            "UTC, 2024-03-31 (7 records without reception time left out)");
  // The panel still shows such a record's time, marked as the decode time.
  RecordScrollBar()->setValue(3 * kPassBeacons + 2);
  EXPECT_TRUE(Find<ui::ElidedLabel>(*window_, "RecordTimeLine")->text().startsWith("Decoded "));
  // Its marker has no place on the time axis.
  EXPECT_FALSE(Chart()->MarkerShown());
}

TEST_F(ChartOverTimeTest, ClickZoomPanAndMarkerWorkOnTheTimeAxis) {
  DecodePasses();
  Action("TimeAxisAction")->trigger();
  QApplication::processEvents();
  // A click at a record's time shows that record, and the marker stands there.
  const std::int64_t record = kPassBeacons + 12;
  const auto time = static_cast<double>(decoder_.Records(record).time.Millis());
  // Two minutes on each side of its time. With beacons 10 s apart, about 24 records are in view,
  // all from the second pass.
  Chart()->ShowRange(time - 120000, time + 120000);
  Click(AtX(time));
  EXPECT_EQ(RecordScrollBar()->value(), record);
  ASSERT_TRUE(Chart()->MarkerShown());
  // The marker's x in chart coordinates equals the clicked view point carried into chart
  // coordinates, within one unit.
  EXPECT_NEAR(Chart()->MarkerLine()->line().x1(),
              Chart()->chart()->mapFromScene(Chart()->mapToScene(AtX(time))).x(), 1.0);
  // Statistics follow every zoom and pan step: the records in view, no more.
  for (int step = 0; step < 4; ++step) {
    // Even steps zoom in one notch at the record's time and odd steps pan by 40. After each step,
    // the count, min and max of the first channel's statistics must match those worked out from
    // RecordsInView.
    if (step % 2 == 0) {
      Chart()->ZoomAt(AtX(time), 1);
    } else {
      Chart()->PanBy(40);
    }
    const std::vector<std::int64_t> in_view = RecordsInView();
    const ui::Statistics s = Chart()->ViewStatistics(0);
    ASSERT_EQ(s.count, static_cast<std::int64_t>(in_view.size())) << step;
    double low = INFINITY;
    double high = -INFINITY;
    for (const std::int64_t i : in_view) {
      low = std::min(low, Chart()->Value(i));
      high = std::max(high, Chart()->Value(i));
    }
    if (s.count > 0) {
      EXPECT_EQ(s.min, low);
      EXPECT_EQ(s.max, high);
    }
  }
  // After the zooms the range is narrower than the 240000 ms it began with.
  EXPECT_LT(Chart()->VisibleHigh() - Chart()->VisibleLow(), 240000);
  // The hover readout names the record's reception time.
  const QString hover = Chart()->HoverText(AtX(time));
  // The hover readout names the record's reception time on a "Received" line, not its decode time.
  EXPECT_TRUE(hover.contains("\nReceived 2024-03-31 06:")) << hover.toStdString();
}

// A snapshot of everything a second channel could change: drawn points, value labels, plot area,
// axis count, margins, legend lines and caption. The defaulted == compares all of them.
struct ChartState {
  QList<QPointF> points;
  QStringList value_labels;
  QRectF plot;
  int axes = 0;
  QMargins margins;
  QStringList statistics;
  QString caption;
  bool operator==(const ChartState&) const = default;
};

ChartState StateOf(ui::ChannelChart& chart, const QGroupBox& group) {
  return {chart.DrawnPoints(), chart.ValueLabels(),  chart.chart()->plotArea(),
          static_cast<int>(chart.chart()->axes().size()), chart.chart()->margins(),
          chart.StatisticsLines(),  group.title()};
}

TEST_F(ChartOverTimeTest, ASecondChannelAddedAndRemovedLeavesTheChartAsBefore) {
  DecodePasses();
  for (const bool time_axis : {false, true}) {
    SCOPED_TRACE(time_axis ? "time axis" : "record axis");
    // The axis mode is set directly, and the snapshot is taken after layout.
    window_->ChartView().SetTimeAxis(time_axis);
    QApplication::processEvents();
    const ChartState before = StateOf(*Chart(), *Group("ChartGroup"));
    Action("SecondChannel(16)")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(Chart()->HasSecond());
    EXPECT_FALSE(Chart()->SecondValueLabels().isEmpty());
    // A second channel adds a second vertical axis.
    EXPECT_EQ(Chart()->chart()->axes(Qt::Vertical).size(), 2);
    // The legend names both channels with their units.
    const QStringList lines = Chart()->StatisticsLines();
    ASSERT_EQ(lines.size(), 2);
    // Each legend line starts with a dash, the channel's name, its unit in brackets and its
    // minimum.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\u2014 Battery Voltage (V):  min ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\u2014 5V Bus Current (mA):  min ")));
    EXPECT_EQ(Chart()->ViewStatistics(1).count, 3 * kPassBeacons);
    EXPECT_EQ(Group("ChartGroup")->title(), before.caption);
    EXPECT_TRUE(Action("RemoveSecondChannelAction")->isEnabled());
    Action("RemoveSecondChannelAction")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(Chart()->HasSecond());
    // Removing the second channel restores every field of the snapshot, including the plot area
    // and margins that the extra axis had changed.
    EXPECT_TRUE(StateOf(*Chart(), *Group("ChartGroup")) == before);
  }
}

TEST_F(ChartOverTimeTest, CtrlClickOnAChannelsButtonAddsItAsTheSecondAndChangesNothingElse) {
  DecodePasses();
  QRadioButton* temp = ChartChoice(17);
  // Ctrl is held while the channel 17 button itself is clicked.
  Click(temp->rect().center(), Qt::ControlModifier, temp);
  ASSERT_TRUE(Chart()->HasSecond());
  EXPECT_EQ(Chart()->SecondCaption(), QString("Battery Temp       "));
  // A Ctrl-click leaves the button unchecked. Channel 5 stays first with its caption, and box 17
  // is not highlighted.
  EXPECT_FALSE(temp->isChecked());
  EXPECT_TRUE(ChartChoice(5)->isChecked());
  EXPECT_EQ(Group("ChartGroup")->title(), "Battery Voltage    ");
  EXPECT_EQ(ValueBox(17)->palette().color(QPalette::Base), QColor(255, 255, 255));
  // A plain click charts the channel as the first, as always; the second stays.
  Click(temp->rect().center(), Qt::NoModifier, temp);
  EXPECT_TRUE(temp->isChecked());
  EXPECT_EQ(Group("ChartGroup")->title(), "Battery Temp       ");
  EXPECT_TRUE(Chart()->HasSecond());
}

TEST_F(ChartOverTimeTest, TimesShowInUtcUntilLocalTimeIsChosenWhichIsRemembered) {
  DecodePasses();
  auto* time_line = Find<ui::ElidedLabel>(*window_, "RecordTimeLine");
  EXPECT_EQ(time_line->text(), "Received 2024-03-31 01:00:00 UTC");
  EXPECT_TRUE(Action("UtcTimesAction")->isChecked());
  Action("LocalTimesAction")->trigger();
  // The expected text comes from a TimeDisplay in the local zone, so the test holds in any time
  // zone.
  const QString local = ui::TimeDisplay(ui::TimeDisplay::Zone::kLocal).RecordText(
      decoder_.Records(1).time);
  EXPECT_EQ(time_line->text(), local);
  EXPECT_EQ(Chart()->Times().Shown(), ui::TimeDisplay::Zone::kLocal);
  // A new window starts with the zone chosen last.
  ui::MainWindow again(decoder_);
  EXPECT_TRUE(Find<QAction>(again, "LocalTimesAction")->isChecked());
  // Switching back to UTC returns the record's time line to its first text.
  Action("UtcTimesAction")->trigger();
  EXPECT_EQ(time_line->text(), "Received 2024-03-31 01:00:00 UTC");
}

TEST_F(ChartOverTimeTest, ALargerWindowGivesTheChartTheRoomAndKeepsEveryOtherControl) {
  DecodePasses();
  QApplication::processEvents();
  QWidget* client = window_->centralWidget();
  // The client area starts at 728 by 680. The minimum size equals the starting size, so the window
  // can only grow.
  EXPECT_EQ(client->size(), QSize(728, 680));
  EXPECT_EQ(window_->minimumSize(), window_->size());
  EXPECT_TRUE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
  std::vector<std::pair<QWidget*, QRect>> panel;
  for (QWidget* w : client->findChildren<QWidget*>()) {
    // Every widget outside the chart group and the bottom line has its geometry recorded. The
    // bottom line is the status line, the record position, the scroll bar and the menu rule. None
    // of the recorded widgets may move when the window grows.
    if (w != Group("ChartGroup") && !Group("ChartGroup")->isAncestorOf(w) &&
        w->parentWidget() != nullptr && w->objectName() != "StatusLine" &&
        w->objectName() != "RecordPosition" && w->objectName() != "RecordScrollBar" &&
        w->objectName() != "MenuRule") {
      panel.emplace_back(w, w->geometry());
    }
  }
  const QRect group = Group("ChartGroup")->geometry();
  const QRect chart = Chart()->geometry();
  const QRect scroll = RecordScrollBar()->geometry();
  const QRect status = StatusLine()->geometry();
  // The window grows by 300 in width and 200 in height. The chart group and the chart take the
  // whole growth.
  window_->resize(window_->size() + QSize(300, 200));
  QApplication::processEvents();
  EXPECT_EQ(client->size(), QSize(1028, 880));
  for (const auto& [w, place] : panel) EXPECT_EQ(w->geometry(), place) << w->objectName().toStdString();
  EXPECT_EQ(Group("ChartGroup")->geometry(), group.adjusted(0, 0, 300, 200));
  EXPECT_EQ(Chart()->geometry(), chart.adjusted(0, 0, 300, 200));
  // The bottom line moves down and spans the wider window.
  EXPECT_EQ(RecordScrollBar()->geometry().top(), scroll.top() + 200);
  EXPECT_EQ(RecordScrollBar()->geometry().right(), scroll.right() + 300);
  EXPECT_EQ(StatusLine()->geometry().topLeft(), status.topLeft() + QPoint(0, 200));
  EXPECT_GT(StatusLine()->width(), status.width());
  EXPECT_GT(Chart()->chart()->plotArea().width(), 900);
  // The size is remembered for the next start.
  window_->close();
  ui::MainWindow again(decoder_);
  again.PlaceAtStart();
  EXPECT_EQ(again.size(), window_->size());
}

}  // namespace
}  // namespace oribi2::testing
