// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chart/channel_chart.h"
#include "ui/chart/line_layer.h"
#include "ui/chart/series_model.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <algorithm>
#include <random>
#include <set>

#include "decoding/channel_values.h"
#include "exports/number_text.h"
#include "ui/common/ui_style.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

using ChartTest = WindowFixture;

// Both channels are charted by a real button click, and the title is compared as an exact string.
// Channel 5's caption keeps its padding spaces, while channel 20's name fills the whole width and
// has none.
TEST_F(ChartTest, ClickNamesTheChartAfterTheChannelWithItsTrailingSpaces) {
  ChartChoice(5)->click();
  EXPECT_EQ(Group("ChartGroup")->title(), "Battery Voltage    ");
  ChartChoice(20)->click();
  EXPECT_EQ(Group("ChartGroup")->title(), "next beacon enabled");
}

TEST_F(ChartTest, ClickHighlightsOnlyTheClickedValueBox) {
  // The clicks run in the order 0, 30, 17, and every box is checked after each one. This also
  // proves that the box clicked before goes back to white rather than staying yellow.
  for (int clicked : {0, 30, 17}) {
    ChartChoice(clicked)->click();
    for (int ch = 0; ch < kChannelCount; ++ch) {
      EXPECT_EQ(ValueBox(ch)->palette().color(QPalette::Base),
                ch == clicked ? ui::kHighlightYellow : ui::kValueWhite)
          << "clicked " << clicked << ", box " << ch;
    }
  }
}

TEST_F(ChartTest, WithoutRecordsAClickStillSetsCaptionAndHighlightAndEmptiesTheChart) {
  // A chart of 3 records is built first. The zero counts at the end then show that the click
  // emptied an existing chart, not that the chart was never filled.
  DecodeBeacons(3);
  window_->ChartChannel(5);
  ASSERT_EQ(Chart()->RowCount(), 3);
  // From here on the window has no records. The click must still rename the group and move the
  // highlight.
  StartBatch();

  ChartChoice(6)->click();
  EXPECT_EQ(Group("ChartGroup")->title(), "Array X Voltage    ");
  EXPECT_EQ(ValueBox(6)->palette().color(QPalette::Base), ui::kHighlightYellow);
  EXPECT_EQ(Chart()->RowCount(), 0);
  EXPECT_EQ(Chart()->DrawnPointCount(), 0);
}

TEST_F(ChartTest, ChartsEveryRecordOfTheBatchLabelledWithItsNumber) {
  // Beyond the old store's 10000 slots.
  DecodeBeacons(10001);
  ChartChoice(5)->click();
  const ui::ChannelChart& chart = *Chart();
  // Rows are numbered from 1, so the last row's label is the record count itself.
  ASSERT_EQ(chart.RowCount(), 10001);
  EXPECT_EQ(chart.RowLabel(1), "1");
  EXPECT_EQ(chart.RowLabel(5000), "5000");
  EXPECT_EQ(chart.RowLabel(10001), "10001");
  // Raw 572 for record 1: 9.779749 - 572 * 0.010101.
  const QString sep = QString(QChar::fromLatin1(window_->DecimalSeparator()));
  // The expected text is built from the window's own decimal separator. The test therefore holds
  // whichever separator the window uses.
  EXPECT_EQ(chart.Data(1), "4" + sep + "001977");
  // Values are compared with what the channel decoder gives for the same record, at both ends of
  // the batch and on both sides of record 10000.
  for (std::int64_t i : {1, 2, 9999, 10001}) {
    EXPECT_EQ(chart.Value(i), ChannelValue(decoder_.Records(i), 5)) << i;
  }
  // The line runs from the first record to the last, drawn with far fewer points.
  const QList<QPointF> drawn = chart.DrawnPoints();
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_EQ(drawn.front().x(), 1.0);
  EXPECT_EQ(drawn.back().x(), 10001.0);
  EXPECT_EQ(drawn.back().y(), ChannelValue(decoder_.Records(10001), 5));
  // The first and last drawn points are exact, yet fewer points than records are drawn. The
  // reduction thins the line but keeps its endpoints.
  EXPECT_LT(drawn.size(), 10001);
}

TEST_F(ChartTest, IsRebuiltOnEveryFill) {
  DecodeBeacons(20);
  // The second fill replaces channel 5's rows rather than adding to them, so the count stays at 20
  // and the values are channel 6's.
  window_->ChartChannel(5);
  window_->ChartChannel(6);
  EXPECT_EQ(Chart()->RowCount(), 20);
  EXPECT_EQ(Chart()->Value(7), ChannelValue(decoder_.Records(7), 6));
  // With only 20 records nothing is thinned: each record is drawn.
  EXPECT_EQ(Chart()->DrawnPointCount(), 20);
  // A fill shows the records at its time: a new batch changes nothing until the next fill.
  StartBatch();
  EXPECT_EQ(Chart()->RowCount(), 20);
  // Only this refill picks up the empty batch, and it drops every row.
  window_->ChartChannel(6);
  EXPECT_EQ(Chart()->RowCount(), 0);
}

TEST(ChannelChartTest, WritesValuesAsGeneralNumberTextWithTheGivenSeparator) {
  ui::ChannelChart chart;
  chart.SetDecimalSeparator(',');
  chart.SetRows({3.714, -0.366108, 50, 44.999999983});
  EXPECT_EQ(chart.Data(1), "3,714");
  EXPECT_EQ(chart.Data(2), "-0,366108");
  EXPECT_EQ(chart.Data(3), "50");
  EXPECT_EQ(chart.Data(4), "44,999999983");
}

TEST_F(ChartTest, HoverNamesTheNearestRecordItsValueAndItsTime) {
  DecodeBeacons(50);
  // The window must be shown and its events processed before any position is mapped, so that the
  // plot area has its real size.
  window_->show();
  window_->ChartChannel(6);
  QApplication::processEvents();
  ui::ChannelChart& chart = *Chart();
  QChart* qchart = chart.chart();
  for (std::int64_t record : {1, 17, 50}) {
    // The point's position is found from its record number and value through the chart's own
    // mapping. It is then carried from chart to scene to view coordinates.
    const QPointF at = qchart->mapToPosition(
        QPointF(static_cast<double>(record), chart.Value(record)), chart.Series());
    // A little off the point towards the middle of the plot, still nearest to it.
    const QPointF off(record == 50 ? -1.5 : 1.5, 3);
    const QPoint view_pos = chart.mapFromScene(qchart->mapToScene(at + off));
    // The value with its unit; the record's time on a line of its own: this log has no
    // reception stamps.
    EXPECT_EQ(chart.HoverText(view_pos),
              QStringLiteral("record %1: %2 V\nDecoded ").arg(record).arg(chart.Data(record)) +
                  chart.Times().Text(decoder_.Records(record).time.Millis()));
  }
  // A point in the view's corner is far from every plotted point, so the hover falls back to the
  // plain caption.
  EXPECT_EQ(chart.HoverText(QPoint(1, 1)), "graphical value");
  StartBatch();
  window_->ChartChannel(6);
  // After the empty batch is charted there are no points at all, so even the centre of the view
  // gives the fallback text.
  EXPECT_EQ(chart.HoverText(chart.rect().center()), "graphical value");
}

TEST(ChannelChartTest, LabelsValuesWithTheirGeneralNumberText) {
  struct Case {
    std::vector<double> values;
    char separator;
    QStringList labels;
  };
  // Each case sets rows and compares the whole list of value-axis labels. For instance, 3.62 to
  // 3.78 gives steps of 0.05 from 3.6 to 3.8. A single value of 2107000000 still gets a range of
  // labels in steps of 100000000.
  const Case cases[] = {
      {{2107000000}, '.', {"2000000000", "2100000000", "2200000000", "2300000000"}},
      {{3.62, 3.78}, '.', {"3.6", "3.65", "3.7", "3.75", "3.8"}},
      {{-0.5, 0.5}, ',', {"-0,6", "-0,4", "-0,2", "0", "0,2", "0,4", "0,6"}},
      {{0.1, 0.35}, '.', {"0.1", "0.2", "0.3", "0.4"}},
      {{3.7599, 3.7599, 3.77}, '.', {"3.755", "3.76", "3.765", "3.77"}},
  };
  for (const Case& c : cases) {
    ui::ChannelChart chart;
    chart.SetDecimalSeparator(c.separator);
    chart.SetRows(c.values);
    // The first value of each case is printed when a case fails.
    EXPECT_EQ(chart.ValueLabels(), c.labels) << c.values.front();
  }
  // Over ranges of every size and place, no label carries the noise of binary fractions.
  std::mt19937 random(11);
  ui::ChannelChart chart;
  for (int i = 0; i < 300; ++i) {
    // The scale is a power of ten from 1e-4 to 1e9. The ranges therefore run from tiny to huge and
    // lie anywhere between -1000 and 1000 times the scale.
    const double scale = std::pow(10.0, std::uniform_int_distribution<int>(-4, 9)(random));
    const double a = std::uniform_real_distribution<double>(-1000, 1000)(random) * scale;
    // b always lies above a, by 0.001 to 50 times the scale, so every range has some width.
    const double b = a + std::uniform_real_distribution<double>(0.001, 50)(random) * scale;
    chart.SetRows({a, b});
    for (QString label : chart.ValueLabels()) {
      const QString shown = label;
      // With the sign, the point and the leading and trailing zeros stripped, what is left are the
      // label's significant digits. More than six of them would mean the error of a binary
      // fraction reached the text.
      label.remove('-').remove('.');
      while (label.startsWith('0')) label.remove(0, 1);
      while (label.endsWith('0')) label.chop(1);
      EXPECT_LE(label.size(), 6) << shown.toStdString() << " for " << a << " to " << b;
    }
  }
}

TEST_F(ChartTest, FewRecordsShowEveryPointWithAMarker) {
  window_->show();
  // The same shown window is refilled three times. Markers are expected at 1 and 50 records and
  // not at 300.
  for (std::int64_t records : {1, 50, 300}) {
    SCOPED_TRACE(records);
    DecodeBeacons(records);
    QApplication::processEvents();
    ui::ChannelChart& chart = *Chart();
    ASSERT_EQ(chart.DrawnPointCount(), records);
    EXPECT_EQ(chart.FirstLayer()->PointsVisible(), records <= 50);
    // Only the single-record chart is checked pixel by pixel.
    if (records != 1) continue;
    // The one record stands inside the plot, drawn in the line's colour, not on its edge.
    const QPointF point(1, chart.Value(1));
    const QPoint at = chart.mapFromScene(
        chart.chart()->mapToScene(chart.chart()->mapToPosition(point, chart.Series())));
    const QRectF plot = chart.chart()->plotArea();
    // The lone point stands more than 10 pixels right of the plot's left edge. The record range
    // was therefore widened around it instead of ending on it.
    EXPECT_GT(chart.chart()->mapToPosition(point, chart.Series()).x(), plot.left() + 10);
    const QImage picture = chart.grab().toImage();
    const QColor line = chart.FirstLayer()->Pen().color();
    int drawn = 0;
    // A 5 by 5 square around the point is sampled from a grab of the chart. At least 9 of its 25
    // pixels must be in the pen's colour, which a marker gives and a bare single point would not.
    for (int dx = -2; dx <= 2; ++dx) {
      for (int dy = -2; dy <= 2; ++dy) drawn += picture.pixelColor(at + QPoint(dx, dy)) == line;
    }
    EXPECT_GE(drawn, 9) << "no marker around the point";

  }
}

// The points of the one reduction over `values` at record numbers 1 to n, whole range shown.
QList<QPointF> Reduced(const std::vector<double>& values, int columns) {
  // Only the first channel's values are given; the second pointer is null. The reduction covers
  // every index and the x range from 1 to n, spread over `columns` columns.
  const ui::LineSource line{&values, nullptr};
  const ui::LineRuns runs = ui::ReduceLine(line, 0, line.Size(), 1,
                                           static_cast<double>(values.size()), columns);
  QList<QPointF> points;
  for (const auto& run : runs.runs) {
    for (const ui::PlotPoint& p : run) points.append(QPointF(p.x, p.y));
  }
  // The run count must equal the points gathered from all runs. Each test that uses this helper
  // checks that as well.
  EXPECT_EQ(runs.count, points.size());
  return points;
}

TEST(ReduceLineTest, KeepsAllPointsWhenTheyFit) {
  const std::vector<double> values{5, 1, 4, 2, 3};
  // Five points in two columns: all of them are kept, and each keeps record number i + 1 and its
  // own value.
  const QList<QPointF> points = Reduced(values, 2);
  ASSERT_EQ(points.size(), 5);
  for (qsizetype i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i], QPointF(static_cast<double>(i + 1), values[static_cast<std::size_t>(i)]));
  }
}

TEST(ReduceLineTest, KeepsEveryPeakAndDipInRecordOrder) {
  // A flat line with single-record spikes, one at most per column, and noise.
  constexpr int kColumns = 700;
  // A million and three values in 700 columns force heavy thinning.
  constexpr std::size_t kCount = 1'000'003;
  std::mt19937 random(7);
  std::vector<double> values(kCount);
  for (double& v : values) v = std::uniform_real_distribution<double>(-1, 1)(random);
  std::set<double> spikes;
  // A spike is placed every kCount / 40 records from index 1000 on, so there is at most one spike
  // per column. Even indices point up and odd ones point down.
  for (std::size_t i = 1000; i < kCount; i += kCount / 40) {
    // The small i * 1e-6 term gives each spike its own value. The spikes are stored by record
    // number, i + 1.
    values[i] = (i % 2 == 0 ? 100.0 : -100.0) - static_cast<double>(i) * 1e-6;
    spikes.insert(static_cast<double>(i + 1));
  }
  // The last value stands apart from the noise, so the kept last point is checked by its value as
  // well as its x.
  values.back() = 50;
  const QList<QPointF> points = Reduced(values, kColumns);
  // The bound allows four points per column, 2800 in all.
  EXPECT_LE(points.size(), 4 * kColumns);
  EXPECT_EQ(points.front(), QPointF(1, values.front()));
  EXPECT_EQ(points.back(), QPointF(static_cast<double>(kCount), 50));
  std::set<double> seen;
  for (qsizetype i = 0; i < points.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(points[i - 1].x(), points[i].x());
    }
    // Each kept point is an original sample: its y is the value at index x - 1, and the x values
    // rise strictly.
    EXPECT_EQ(points[i].y(), values[static_cast<std::size_t>(points[i].x()) - 1]);
    seen.insert(points[i].x());
  }
  for (double x : spikes) EXPECT_TRUE(seen.contains(x)) << x;
  // The overall minimum and maximum must also survive the thinning.
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  EXPECT_TRUE(seen.contains(static_cast<double>(low - values.begin() + 1)));
  EXPECT_TRUE(seen.contains(static_cast<double>(high - values.begin() + 1)));
}

// Records arriving live: the range in view stays put unless it ended at the last record.
TEST(ChannelChartTest, AppendedRowsKeepAZoomUnlessItEndedAtTheLastRow) {
  struct Case {
    const char* what;
    double low, high;            // the range shown before 100 rows come after the first 1,000
    double after_low, after_high;
  };
  // A case with low and high both 0 calls no ShowRange, so the whole chart is shown. The range 901
  // to 1000 ends at the last of the 1,000 rows, so it slides by the 100 new rows to 1001 to 1100
  // and keeps its width. Ranges elsewhere stay where they are.
  const Case cases[] = {
      {"whole chart", 0, 0, 1, 1100},
      {"zoomed, ending at the last", 901, 1000, 1001, 1100},
      {"zoomed in the middle", 401, 500, 401, 500},
      {"zoomed at the start", 1, 100, 1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::ChannelChart chart;
    chart.resize(600, 300);
    std::vector<double> values(1000);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 37);
    chart.SetRows(values);
    if (c.high > 0) chart.ShowRange(c.low, c.high);
    // The appended values are 5.0, and their times are default RecordTime values.
    chart.AppendRows(std::vector<double>(100, 5.0), std::vector<RecordTime>(100), {});
    EXPECT_EQ(chart.RowCount(), 1100);
    EXPECT_DOUBLE_EQ(chart.VisibleLow(), c.after_low);
    EXPECT_DOUBLE_EQ(chart.VisibleHigh(), c.after_high);
  }
  // Few rows, each with room for its marker: the whole chart grows with them.
  ui::ChannelChart chart;
  chart.resize(600, 300);
  // Rows are appended into an empty chart in batches of one and two.
  chart.AppendRows({1.0}, {RecordTime()}, {});
  chart.AppendRows({2.0, 3.0}, {RecordTime(), RecordTime()}, {});
  EXPECT_EQ(chart.RowCount(), 3);
  EXPECT_FALSE(chart.Zoomed());
  // The right edge stands half a row past the last record, 3.5 for 3 rows. Zoomed stays false, so
  // the whole chart keeps growing.
  EXPECT_DOUBLE_EQ(chart.VisibleHigh(), 3.5);
}

}  // namespace
}  // namespace oribi2::testing
