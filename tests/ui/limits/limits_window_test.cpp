// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLineSeries>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "ui/chart/chart_limits_layer.h"
#include "ui/chart/line_layer.h"
#include "ui/limits/limits_monitor.h"
#include "ui/common/qt_paths.h"
#include "ui/common/ui_style.h"
#include "ui/panel/value_mark.h"
#include "ui/window/window_commands.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

// The index of the battery channel in the panel and chart.
constexpr int kBattery = channel::kBatteryVoltage;
// Channel index of heap free, the narrow seven-digit box.
constexpr int kHeapFree = 3;

// Battery voltage 9.779749 - raw * 0.010101: raw 600 is 3.719149 V (nominal), 650 is
// 3.214099 (yellow low), 700 is 2.709049 (red low), 450 is 5.234299 (red high).
constexpr std::array<std::uint16_t, 5> kRawBattery = {600, 650, 700, 600, 450};
// The battery channel has all four limits, in the order red_low ≤ yellow_low < yellow_high ≤
// red_high. Heap free has only a yellow_high, and every other channel has none.
constexpr const char* kLimits =
    "[battery_voltage]\nred_low = 3\nyellow_low = 3.5\nyellow_high = 4.1\nred_high = 4.5\n"
    "[heap_free]\nyellow_high = 1000\n";

class LimitsWindowTest : public WindowFixture {
 protected:
  LimitsWindowTest() {
    WriteFile(dir_ / "limits.toml", std::string(kLimits));
    WriteFile(dir_ / "bad.toml", std::string("[battery_voltage]\nred_low = 5\nyellow_low = 4\n"));
  }

  ui::LimitsMonitor& Monitor() const { return window_->Commands().Limits(); }
  QString LimitsPath() const { return ui::ToQString(dir_ / "limits.toml"); }

  // Writes five beacons whose battery raw values are kRawBattery[i - 1] (i is the 1-based record)
  // and whose other value is always 900. It then decodes them into the fixture's decoder without
  // Open.
  void DecodePass() {
    const auto path = dir_ / "pass.kss";
    WriteBeaconLog(
        path, kRawBattery.size(), [](std::int64_t i) { return kRawBattery[i - 1]; },
        [](std::int64_t) -> std::uint16_t { return 900; });
    StartBatch();
    // ASSERT inside a void helper only leaves the helper, so callers go on even when decoding
    // fails.
    ASSERT_TRUE(decoder_.DecodeLogFile(path));
  }
};

TEST_F(LimitsWindowTest, TheValueBoxIsMarkedBesideTheChartHighlightWithBandAndLimitInItsTooltip) {
  ASSERT_TRUE(Monitor().LoadFile(LimitsPath()));
  DecodePass();
  struct Case {
    int record;
    LimitJudgement mark;
    QString tooltip;
  };
  // Record 4 repeats record 1's nominal 600 and is left out. Record 1 shows that a value within
  // the limits gets neither a mark nor a tooltip.
  const Case cases[] = {
      {1, {}, QString()},
      {2, {LimitLevel::kYellow, LimitSide::kLow}, "3.214099 V: yellow low, below yellow_low 3.5 V"},
      {3, {LimitLevel::kRed, LimitSide::kLow}, "2.709049 V: red low, below red_low 3 V"},
      {5, {LimitLevel::kRed, LimitSide::kHigh}, "5.234299 V: red high, above red_high 4.5 V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // Each case moves to its record, and the box must show that record's judgement.
    window_->SetRecordPosition(c.record);
    ui::FittedLineEdit* box = ValueBox(kBattery);
    EXPECT_EQ(ui::ShownValueMark(box), c.mark);
    EXPECT_EQ(box->toolTip(), c.tooltip);
    // The charted channel's highlight stays the background; the mark is drawn over the border.
    EXPECT_EQ(box->palette().color(QPalette::Base), ui::kHighlightYellow);
    // The mark must not take room from the value text.
    EXPECT_FALSE(box->Elided());
  }
  // The other boxes are white and unmarked.
  EXPECT_EQ(ui::ShownValueMark(ValueBox(kBattery + 1)), LimitJudgement{});
  // Channel kBattery + 1 has no limits in kLimits, so it gets no mark and the plain background.
  EXPECT_EQ(ValueBox(kBattery + 1)->palette().color(QPalette::Base), ui::kValueWhite);
}

TEST_F(LimitsWindowTest, AMarkedValueKeepsTheFittingRulesOfItsBox) {
  ASSERT_TRUE(Monitor().LoadFile(LimitsPath()));
  DecodePass();
  // Heap free is a narrow box of seven digits; the beacons hold 0, under the limit.
  std::array<QString, kChannelCount> texts;
  // Seven digits fill the narrow box; the text and mark are set by hand and not decoded.
  texts[kHeapFree] = QStringLiteral("4294967");
  window_->ShowValues(texts);
  std::array<ui::ValueMark, kChannelCount> marks{};
  // The mark is set directly, with "above" as its tooltip text.
  marks[kHeapFree] = {{LimitLevel::kYellow, LimitSide::kHigh}, QStringLiteral("above")};
  window_->ShowValueMarks(marks);
  ui::FittedLineEdit* box = ValueBox(kHeapFree);
  // DisplayedText equal to text means the box shrank its font rather than eliding the value.
  EXPECT_EQ(box->DisplayedText(), box->text()) << "shrunk, not cut";
  EXPECT_GE(box->font().pointSizeF(), ui::kFloorPoints);
  // An empty mark array clears both the mark and the tooltip.
  window_->ShowValueMarks({});
  EXPECT_EQ(ui::ShownValueMark(box), LimitJudgement{});
  EXPECT_EQ(box->toolTip(), QString());
}

TEST_F(LimitsWindowTest, TheChartDrawsTheLimitsAndMarksEveryColumnWithAValueOutsideThem) {
  ASSERT_TRUE(Monitor().LoadFile(LimitsPath()));
  ui::ChannelChart* chart = Chart();
  chart->resize(400, 200);
  // Many records per pixel: one red spike and one yellow dip among nominal values.
  std::vector<double> values(100'000, 3.8);
  // Index 31,416 is record 31,417, because the chart's x is the 1-based record.
  values[31'416] = 4.6;
  values[77'777] = 3.4;
  chart->SetRows(values);
  chart->ShowLimits(Monitor().Active(), kBattery);
  const ui::ChartLimitsLayer& layer = chart->LimitsLayer();
  // Fewer than 5,000 drawn points shows the series was thinned, yet both outliers must still be
  // marked.
  ASSERT_LT(chart->DrawnPointCount(), 5000);
  const auto has_x = [](const QList<QPointF>& points, double x) {
    return std::any_of(points.begin(), points.end(), [x](const QPointF& p) { return p.x() == x; });
  };
  EXPECT_TRUE(has_x(layer.MarkedPoints(LimitLevel::kRed), 31'417));
  EXPECT_TRUE(has_x(layer.MarkedPoints(LimitLevel::kYellow), 77'778));
  // Exactly one mark per level: nominal values that share a pixel column with an outlier add none.
  EXPECT_EQ(layer.MarkedPoints(LimitLevel::kRed).size(), 1);
  EXPECT_EQ(layer.MarkedPoints(LimitLevel::kYellow).size(), 1);
  const struct {
    LimitJudgement band;
    double value;
  } lines[] = {{{LimitLevel::kRed, LimitSide::kLow}, 3},
               {{LimitLevel::kYellow, LimitSide::kLow}, 3.5},
               {{LimitLevel::kYellow, LimitSide::kHigh}, 4.1},
               {{LimitLevel::kRed, LimitSide::kHigh}, 4.5}};
  for (const auto& line : lines) {
    QLineSeries* series = layer.Line(line.band);
    EXPECT_TRUE(series->isVisible());
    ASSERT_EQ(series->count(), 2);
    // Each limit line is horizontal at its value and spans exactly the visible x range.
    EXPECT_EQ(series->at(0).y(), line.value);
    EXPECT_EQ(series->at(0).x(), chart->VisibleLow());
    EXPECT_EQ(series->at(1).x(), chart->VisibleHigh());
  }
  // Zoomed in on the spike: still marked, and the lines follow the range.
  chart->ShowRange(31'000, 32'000);
  EXPECT_TRUE(has_x(layer.MarkedPoints(LimitLevel::kRed), 31'417));
  EXPECT_TRUE(layer.MarkedPoints(LimitLevel::kYellow).isEmpty());
  EXPECT_EQ(layer.Line(lines[0].band)->at(0).x(), chart->VisibleLow());
  // A channel without limits: no lines, no marks.
  chart->ShowLimits(Monitor().Active(), kBattery + 1);
  for (const auto& line : lines) EXPECT_FALSE(layer.Line(line.band)->isVisible());
  EXPECT_TRUE(layer.MarkedPoints(LimitLevel::kRed).isEmpty());
}

// Few records in a wide chart: every point has its dot, and a red diamond must still show whole
// over the dot of its own point, at every zoom.
TEST_F(LimitsWindowTest, MarksAreDrawnAboveThePointDots) {
  ASSERT_TRUE(Monitor().LoadFile(LimitsPath()));
  // Shown so that grab() paints the chart as it is on screen.
  window_->show();
  ui::ChannelChart* chart = Chart();
  chart->resize(900, 400);
  // Twelve points in 900 pixels, few enough for the chart to draw a dot at each one.
  std::vector<double> values(12, 3.8);
  values[5] = 4.6;  // record 6, beyond red_high
  chart->SetRows(values);
  chart->ShowLimits(Monitor().Active(), kBattery);
  const ui::ChartLimitsLayer& layer = chart->LimitsLayer();
  // The marks' layer must sit above the series whose dots would cover them.
  EXPECT_GT(layer.MarksZValue(), chart->FirstLayer()->zValue());
  // The full range 1–12 and a narrow zoom around record 6.
  for (const auto& [low, high] : {std::pair{1.0, 12.0}, std::pair{5.5, 6.5}}) {
    SCOPED_TRACE(high - low);
    chart->ShowRange(low, high);
    ASSERT_TRUE(chart->FirstLayer()->PointsVisible());
    ASSERT_EQ(layer.MarkedPoints(LimitLevel::kRed).size(), 1);
    QApplication::processEvents();
    const QImage image = chart->grab().toImage();
    // Record 6 at 4.6, mapped from chart to scene to widget pixels to find the mark's centre in
    // the image.
    const QPointF in_chart = chart->FirstLayer()->Map({6, 4.6});
    const QPoint at = chart->mapFromScene(chart->chart()->mapToScene(in_chart));
    // The diamond's red fills its middle, where the point's dot would otherwise be.
    int red = 0;
    // Counts strongly red pixels among the 3×3 around that centre.
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const QColor c = image.pixelColor(at + QPoint(dx, dy));
        if (c.red() > 170 && c.green() < 60 && c.blue() < 60) ++red;
      }
    }
    // Its edge may be smoothed into a neighbour of the middle pixel.
    EXPECT_GE(red, 7) << "at " << at.x() << ", " << at.y();
    const QColor middle = image.pixelColor(at);
    // The centre itself must be red, not the colour of the point's dot.
    EXPECT_TRUE(middle.red() > 170 && middle.green() < 60 && middle.blue() < 60);
  }
}

TEST_F(LimitsWindowTest, OnTheTimeAxisTheLinesAndMarksFollowTheTimes) {
  ASSERT_TRUE(Monitor().LoadFile(LimitsPath()));
  ui::ChannelChart* chart = Chart();
  chart->resize(400, 200);
  std::vector<RecordTime> times;
  std::vector<double> values(100, 3.8);
  values[41] = 4.6;
  // One record every 10,000 ms; only the spacing and order matter.
  for (int i = 0; i < 100; ++i) times.emplace_back(1'700'000'000'000 + 10'000 * i, true);
  chart->SetTimes(times);
  chart->SetRows(values);
  chart->ShowLimits(Monitor().Active(), kBattery);
  // The axis is switched after the limits are shown, so the layer must redraw in time units.
  chart->SetAxis(ui::ChannelChart::Axis::kTime);
  const ui::ChartLimitsLayer& layer = chart->LimitsLayer();
  const QList<QPointF> red = layer.MarkedPoints(LimitLevel::kRed);
  ASSERT_EQ(red.size(), 1);
  // values[41] is record 42, so its mark sits at record 42's time.
  EXPECT_EQ(red[0].x(), static_cast<double>(times[41].Millis()));
  QLineSeries* line = layer.Line({LimitLevel::kRed, LimitSide::kHigh});
  ASSERT_EQ(line->count(), 2);
  EXPECT_EQ(line->at(0).x(), chart->VisibleLow());
  EXPECT_EQ(line->at(1).x(), chart->VisibleHigh());
  // Back on the record axis.
  chart->SetAxis(ui::ChannelChart::Axis::kRecord);
  ASSERT_EQ(layer.MarkedPoints(LimitLevel::kRed).size(), 1);
  // The 0-based index 41 is record 42 on the record axis.
  EXPECT_EQ(layer.MarkedPoints(LimitLevel::kRed)[0].x(), 42);
}

TEST_F(LimitsWindowTest, TheStatusLinesTooltipCountsTheRecordsOutsideTheirLimitsPerChannel) {
  ASSERT_TRUE(Monitor().LoadFile(LimitsPath()));
  DecodePass();
  // Of the five records, record 2 is yellow low, records 3 and 5 are red, and record 2 is the
  // first outside.
  const QString summary = QStringLiteral("Limits: ") + ui::ShownName(LimitsPath()) +
                          "\nRecords outside their limits, of 5:\n"
                          "Battery Voltage: 1 yellow, 2 red, first record 2";
  // endsWith, because the tooltip may carry other text before the limits summary.
  EXPECT_TRUE(StatusLine()->toolTip().endsWith(summary)) << StatusLine()->toolTip().toStdString();
  // It stays whatever the status line says next.
  window_->ShowStatus(QStringLiteral("something else"));
  // A later status message leaves the tooltip as exactly the limits summary.
  EXPECT_EQ(StatusLine()->toolTip(), summary);
}

TEST_F(LimitsWindowTest, ABadFileIsRefusedWithItsPlaceAndTheLimitsInUseStay) {
  ASSERT_TRUE(Monitor().LoadFile(LimitsPath()));
  DecodePass();
  window_->SetRecordPosition(3);
  const QString bad = ui::ToQString(dir_ / "bad.toml");
  EXPECT_FALSE(Monitor().LoadFile(bad));
  EXPECT_EQ(StatusLine()->text(),
            "Limits not loaded: " + bad +
                ":3:14: battery_voltage: red_low 5 must be at most yellow_low 4 (the limits must "
                "keep red_low <= yellow_low < yellow_high <= red_high)");
  // A refused file leaves the earlier file and its judgements in place.
  EXPECT_EQ(Monitor().File(), LimitsPath());
  // Record 3, at 2.709049 V, stays red low under the kept limits.
  EXPECT_EQ(ui::ShownValueMark(ValueBox(kBattery)).level, LimitLevel::kRed);
}

TEST_F(LimitsWindowTest, TheFileIsRememberedAndClearingForgetsIt) {
  DecodePass();
  window_->SetRecordPosition(3);
  // A file chosen in the dialog marks the record on show at once.
  struct Dialog : ui::LimitsDialog {
    QString path;
    QString ChooseLimitsFile(const QString&) override { return path; }
  } dialog;
  dialog.path = LimitsPath();
  // The monitor holds this pointer until it is reset at the end of the test, while the local
  // dialog is still alive.
  Monitor().SetDialog(&dialog);
  Action("LoadLimitsAction")->trigger();
  // Loading marks the record already on show without moving to another one.
  EXPECT_EQ(ui::ShownValueMark(ValueBox(kBattery)).level, LimitLevel::kRed);
  {
    LogDecoder other_decoder;
    // A second window with its own decoder reads the remembered file as a new start would.
    ui::MainWindow next_start(other_decoder);
    next_start.LoadRememberedLimits();
    EXPECT_EQ(next_start.Commands().Limits().File(), LimitsPath());
    ASSERT_NE(next_start.Commands().Limits().Active(), nullptr);
  }
  // Clearing drops the active limits, the mark and the tooltip summary.
  Action("ClearLimitsAction")->trigger();
  EXPECT_EQ(Monitor().Active(), nullptr);
  EXPECT_EQ(ui::ShownValueMark(ValueBox(kBattery)), LimitJudgement{});
  EXPECT_EQ(StatusLine()->toolTip(), QString());
  LogDecoder other_decoder;
  ui::MainWindow next_start(other_decoder);
  // After clearing, a new start finds no remembered file.
  next_start.LoadRememberedLimits();
  EXPECT_EQ(next_start.Commands().Limits().Active(), nullptr);
  // Resets the dialog before the local `dialog` goes out of scope.
  Monitor().SetDialog(nullptr);
}

TEST_F(LimitsWindowTest, TheWindowsAnalysisTableNamesTheRedChannelsWhileLimitsAreInUse) {
  const auto log = dir_ / "pass.kss";
  WriteBeaconLog(
      log, kRawBattery.size(), [](std::int64_t i) { return kRawBattery[i - 1]; },
      [](std::int64_t) -> std::uint16_t { return 900; });
  // Opened through Open, unlike DecodePass, as the analysis table is written from the window's
  // batch.
  window_->Commands().Open().OpenPaths({ui::ToQString(log)});
  Settle();
  ASSERT_EQ(decoder_.RecordCount(), 5);
  const auto table = dir_ / "table.csv";
  // Returns the table path instead of asking, so the same file is written twice.
  ui::FixedSaveDialog dialog(ui::ToQString(table));
  window_->Commands().Files().SetSaveDialog(&dialog);
  window_->Commands().Files().WriteAnalysisTableFile();
  Settle();
  // Without limits the table has no out_of_limits column.
  EXPECT_EQ(ReadFile(table).find("out_of_limits"), std::string::npos) << "no limits, no column";
  ASSERT_TRUE(Monitor().LoadFile(LimitsPath()));
  window_->Commands().Files().WriteAnalysisTableFile();
  Settle();
  const std::string text = ReadFile(table);
  // With limits the header ends with out_of_limits, and a row ends with battery_voltage, the only
  // channel there with red values.
  EXPECT_NE(text.find(",out_of_limits\n"), std::string::npos);
  EXPECT_NE(text.find(",battery_voltage\n"), std::string::npos);
  // Resets the dialog before the local one goes out of scope.
  window_->Commands().Files().SetSaveDialog(nullptr);
}

// The monitor without a window: TestView records status text, attention requests and the limits
// summary.
TEST(LimitsMonitorLive, ANewRecordBeyondARedLimitIsNamedAtOnceAndAsksForAttention) {
  TempDir dir;
  WriteFile(dir / "limits.toml", std::string(kLimits));
  WriteBeaconLog(
      dir / "pass.kss", kRawBattery.size(), [](std::int64_t i) { return kRawBattery[i - 1]; },
      [](std::int64_t) -> std::uint16_t { return 900; });
  // A fixed clock keeps the decoder's time steady.
  FixedTimeSource clock;
  LogDecoder decoder(&clock);
  TestView view;
  ui::BatchModel model(decoder);
  view.Watch(model);
  ui::LimitsMonitor monitor(model, view, nullptr);
  ASSERT_TRUE(monitor.LoadFile(ui::ToQString(dir / "limits.toml")));
  decoder.StartBatch();
  ASSERT_TRUE(decoder.DecodeLogFile(dir / "pass.kss"));
  // The model must see the decoded store before the monitor judges records through it.
  model.SetStore(decoder.SharedStore());
  // Clears what decoding wrote, so only the monitor's messages are checked.
  view.status.clear();
  // As live reception hands over its records one by one.
  for (std::int64_t n = 1; n <= 2; ++n) monitor.OnNewRecord(n);
  EXPECT_EQ(view.status, QString()) << "yellow is no alarm";
  EXPECT_EQ(view.attention_asked, 0);
  // Record 3 at 2.709049 V is below red_low 3; the message rounds it to 2.71.
  monitor.OnNewRecord(3);
  EXPECT_EQ(view.status, "Record 3 beyond a red limit: Battery Voltage 2.71 V (red low 3)");
  EXPECT_EQ(view.attention_asked, 1);
  monitor.OnNewRecord(4);
  // Record 4 is nominal, so the attention count stays at 1.
  EXPECT_EQ(view.attention_asked, 1);
  // Only record 3 is red among the four records handed over so far; record 5 has not come.
  EXPECT_EQ(monitor.Tally().Of(kBattery).red, 1);
  EXPECT_TRUE(view.limits_summary.endsWith("Battery Voltage: 1 yellow, 1 red, first record 2"))
      << view.limits_summary.toStdString();
  // A new batch starts the count again.
  monitor.OnNewRecord(1);
  EXPECT_EQ(monitor.Tally().Of(kBattery).Outside(), 0);
}

}  // namespace
}  // namespace oribi2::testing
