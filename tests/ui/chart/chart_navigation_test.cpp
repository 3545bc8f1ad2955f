// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "exports/number_text.h"
#include "ui/chart/channel_chart.h"
#include "ui/common/qt_paths.h"
#include "ui_test_support.h"

namespace oribi2::testing {
namespace {

// 5000 records leave room both to zoom in deeply and to pan.
constexpr std::int64_t kRecords = 5000;

class ChartNavigationTest : public WindowFixture {
 protected:
  void SetUp() override {
    window_->show();
    DecodeBeacons(kRecords);
    QApplication::processEvents();
    // chart_ is taken after decoding and event processing, when the chart is filled and laid out.
    chart_ = Chart();
  }

  QWidget* Viewport() const { return chart_->viewport(); }
  // A point of the view at record `record`, halfway down the plot.
  QPoint At(double record) const {
    // y is the plot's centre mapped through the scene into view coordinates. x comes from ViewXOf
    // for the record.
    const QRectF plot = chart_->chart()->plotArea();
    const QPointF middle = chart_->chart()->mapToScene(plot.center());
    return QPoint(static_cast<int>(std::lround(chart_->ViewXOf(record))),
                  chart_->mapFromScene(middle).y());
  }

  // Sends a built mouse event straight to the viewport, where the view takes its mouse input. The
  // global position is derived from the viewport.
  void Mouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(pos), Viewport()->mapToGlobal(QPointF(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(Viewport(), &event);
  }
  // Press, two moves through the midpoint, then release. The button stays held in the moves'
  // button state, as in a real drag.
  void Drag(const QPoint& from, const QPoint& to, Qt::MouseButton button,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, from, button, button, modifiers);
    const QPoint half = (from + to) / 2;
    Mouse(QEvent::MouseMove, half, Qt::NoButton, button, modifiers);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, button, modifiers);
    Mouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton, modifiers);
  }
  // A click is a drag of zero length with the left button.
  void Click(const QPoint& at) { Drag(at, at, Qt::LeftButton); }
  void Wheel(const QPoint& at, int notches) {
    // One notch is 120 units of vertical angle delta; positive notches zoom in.
    QWheelEvent event(QPointF(at), Viewport()->mapToGlobal(QPointF(at)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(Viewport(), &event);
  }
  double Span() const { return chart_->VisibleHigh() - chart_->VisibleLow(); }

  ui::ChannelChart* chart_ = nullptr;
};

TEST_F(ChartNavigationTest, WheelZoomKeepsTheRecordUnderThePointer) {
  const struct {
    double record;
    int notches;
  } cases[] = {{2500, 3}, {40, 5}, {4900, 2}, {1234.5, 10}, {1234.5, -4}};
  // Each case starts from the whole batch and zooms in 6 notches, so that zooming out also has
  // room.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    chart_->ShowWholeBatch();
    Wheel(At(c.record), 6);  // zoomed in first, so that zooming out has room too
    const QPoint pointer = At(c.record);
    const double under = chart_->RecordAxisAt(pointer);
    const double span = Span();
    Wheel(pointer, c.notches);
    // Each notch scales the span by 0.8. Three notches in leave 0.512 of the span; four notches
    // out multiply it by about 2.44.
    EXPECT_NEAR(Span(), span * std::pow(0.8, c.notches), 1e-6 * span);
    // The record under the pointer before the wheel must still lie within half a pixel of the
    // pointer after it.
    EXPECT_NEAR(chart_->ViewXOf(under), pointer.x(), 0.5);
  }
  // Out as far as it goes: the whole batch, not more.
  Wheel(At(100), -100);
  EXPECT_FALSE(chart_->Zoomed());
  // In as far as it goes: a few records still show.
  Wheel(At(100), 100);
  // The deepest zoom still shows 8 records.
  EXPECT_NEAR(Span(), 8, 1e-9);
}

TEST_F(ChartNavigationTest, ABandZoomsToItsRecordsAndTheValueAxisFitsThem) {
  // The band's edges land within 5 records of the records dragged from and to.
  Drag(At(1000), At(1500), Qt::LeftButton);
  EXPECT_NEAR(chart_->VisibleLow(), 1000, 5);
  EXPECT_NEAR(chart_->VisibleHigh(), 1500, 5);
  // Drawn right to left, the same.
  chart_->ShowWholeBatch();
  Drag(At(3000), At(2000), Qt::LeftButton);
  EXPECT_NEAR(chart_->VisibleLow(), 2000, 5);
  EXPECT_NEAR(chart_->VisibleHigh(), 3000, 5);
  // Battery voltage falls by one step of 0.010101 per record: ten records span about 0.1.
  chart_->ShowRange(2300, 2500);
  // A band 10 records wide. A span under 12 allows for the pixel rounding of its edges.
  Drag(At(2400), At(2410), Qt::LeftButton);
  EXPECT_LT(Span(), 12);
  QStringList labels = chart_->ValueLabels();
  ASSERT_GE(labels.size(), 2);
  // The labels may use a comma as separator, so it is turned into a point before conversion.
  const double axis_low = labels.front().replace(',', '.').toDouble();
  const double axis_high = labels.back().replace(',', '.').toDouble();
  // Every whole record in view lies between the first and last labels, and the labels span less
  // than 0.5. The value axis was therefore fitted to the zoomed records, not to the whole batch.
  for (std::int64_t r = std::lround(std::ceil(chart_->VisibleLow()));
       r <= std::lround(std::floor(chart_->VisibleHigh())); ++r) {
    EXPECT_LE(axis_low, chart_->Value(r));
    EXPECT_GE(axis_high, chart_->Value(r));
  }
  EXPECT_LT(axis_high - axis_low, 0.5);
}

TEST_F(ChartNavigationTest, DraggingWithTheMiddleButtonOrShiftPans) {
  chart_->ShowRange(2000, 2500);
  const double plot_width = chart_->chart()->plotArea().width();
  Drag(At(2250), At(2250) + QPoint(100, 0), Qt::MiddleButton);
  // A 100-pixel drag over a plot that shows 500 records moves the range by 100 × 500 / width
  // records. Dragging right moves it to earlier records; a 600-pixel plot would shift it by about
  // 83.
  const double shift = 100 * 500 / plot_width;
  EXPECT_NEAR(chart_->VisibleLow(), 2000 - shift, 0.5);
  EXPECT_NEAR(Span(), 500, 1e-6);
  // Shift with the left button pans too. Dragging back by the same 100 pixels returns the range to
  // 2000.
  Drag(At(2250), At(2250) - QPoint(100, 0), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_NEAR(chart_->VisibleLow(), 2000, 0.5);
  // Panned past the end, it stops there.
  Drag(At(2250), At(2250) - QPoint(8000, 0), Qt::MiddleButton);
  EXPECT_NEAR(chart_->VisibleHigh(), kRecords, 0.5 + 1e-9);
  EXPECT_NEAR(Span(), 500, 1e-6);
}

TEST_F(ChartNavigationTest, DoubleClickAndHomeShowTheWholeBatch) {
  chart_->ShowRange(100, 200);
  // A double click alone resets the zoom.
  Mouse(QEvent::MouseButtonDblClick, At(150), Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(chart_->Zoomed());
  chart_->ShowRange(100, 200);
  EXPECT_TRUE(chart_->Zoomed());
  QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
  // The Home key is sent to the chart widget itself, not to the viewport.
  QApplication::sendEvent(chart_, &home);
  EXPECT_FALSE(chart_->Zoomed());
  // The whole batch is exactly records 1 to kRecords.
  EXPECT_EQ(chart_->VisibleLow(), 1);
  EXPECT_EQ(chart_->VisibleHigh(), kRecords);
}

TEST_F(ChartNavigationTest, AClickShowsTheNearestRecordAsTheScrollBarWould) {
  chart_->ShowRange(100, 140);
  const struct {
    double at;
    int record;
  } cases[] = {{117.2, 117}, {117.7, 118}, {100.1, 100}, {139.9, 140}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    Click(At(c.at));
    // One click updates the scroll bar, the position text, channel 5's value box and the marker
    // together.
    EXPECT_EQ(RecordScrollBar()->value(), c.record);
    EXPECT_EQ(RecordPosition()->text(), QStringLiteral("#%1 / %2").arg(c.record).arg(kRecords));
    EXPECT_EQ(ValueBox(5)->text(),
              ui::ToQString(FixedText(chart_->Value(c.record), window_->DecimalSeparator())));
    EXPECT_EQ(chart_->Marker(), c.record);
  }
  // A click does not zoom, and a click outside the plot shows nothing new.
  EXPECT_NEAR(chart_->VisibleLow(), 100, 1e-9);
  // The corner is outside the plot, so the record stays at 140, the last one clicked.
  Click(QPoint(1, 1));
  EXPECT_EQ(RecordScrollBar()->value(), 140);
}

TEST_F(ChartNavigationTest, TheMarkerFollowsTheScrollBarAndHidesOutsideTheRange) {
  EXPECT_TRUE(chart_->MarkerShown());
  // Right after decoding the marker stands at record 1.
  EXPECT_EQ(chart_->Marker(), 1);
  chart_->ShowRange(1000, 2000);
  const struct {
    int position;
    bool shown;
  } cases[] = {{1500, true}, {1000, true}, {2001, false}, {999, false}, {1999, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    RecordScrollBar()->setValue(c.position);
    EXPECT_EQ(chart_->Marker(), c.position);
    EXPECT_EQ(chart_->MarkerShown(), c.shown);
    // Shown or not, the range stays: no panning after the record.
    EXPECT_NEAR(chart_->VisibleLow(), 1000, 1e-9);
    if (!c.shown) continue;
    const QLineF line = chart_->MarkerLine()->line();
    // The marker line's top end is mapped from chart coordinates to view coordinates and must lie
    // at the record's view x. Its length equals the plot's height, so it crosses the plot from top
    // to bottom.
    const QPointF top = chart_->viewportTransform().map(chart_->chart()->mapToScene(line.p1()));
    EXPECT_NEAR(top.x(), chart_->ViewXOf(c.position), 0.01);
    EXPECT_NEAR(line.length(), chart_->chart()->plotArea().height(), 0.01);
  }
  // Zooming back out brings it back.
  chart_->ShowWholeBatch();
  EXPECT_TRUE(chart_->MarkerShown());
}

TEST_F(ChartNavigationTest, ADoubleClickLeavesTheRecordOnShow) {
  RecordScrollBar()->setValue(700);
  chart_->ShowRange(100, 200);
  const QPoint at = At(150);
  // The first press and release move the record to 150. The double click then shows the whole
  // batch and must put back the 700 that was shown before that click.
  Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  Mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(chart_->Zoomed());
  EXPECT_EQ(RecordScrollBar()->value(), 700);
  EXPECT_EQ(RecordPosition()->text(), QStringLiteral("#700 / %1").arg(kRecords));
  EXPECT_EQ(chart_->Marker(), 700);
  // A click outside the plot moves nothing: a double click after it restores nothing either.
  Click(QPoint(1, 1));
  Mouse(QEvent::MouseButtonDblClick, At(2000), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(RecordScrollBar()->value(), 700);
}

TEST_F(ChartNavigationTest, TheRecordKeysWorkOnTheFocusedChartAndHomeShowsTheWholeBatch) {
  chart_->ShowRange(100, 200);
  Click(At(150));
  // A real click gives the chart the focus; a sent one does not.
  ASSERT_TRUE(chart_->focusPolicy() & Qt::ClickFocus);
  // Focus is given directly, because a sent click brings none.
  chart_->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(window_->focusWidget(), chart_);
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    int expected;
  } steps[] = {
      {Qt::Key_Right, Qt::NoModifier, 151},       {Qt::Key_Down, Qt::NoModifier, 152},
      {Qt::Key_Left, Qt::NoModifier, 151},        {Qt::Key_PageDown, Qt::NoModifier, 161},
      {Qt::Key_PageUp, Qt::NoModifier, 151},      {Qt::Key_PageDown, Qt::ControlModifier, 251},
      {Qt::Key_PageUp, Qt::ControlModifier, 151}, {Qt::Key_End, Qt::NoModifier, 5000}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.key);
    QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers);
    QApplication::sendEvent(chart_, &press);
    EXPECT_EQ(RecordScrollBar()->value(), s.expected);
    EXPECT_EQ(chart_->Marker(), s.expected);
  }
  QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
  QApplication::sendEvent(chart_, &home);
  EXPECT_FALSE(chart_->Zoomed());
  // Home on the chart resets only the zoom; the record stays at 5000.
  EXPECT_EQ(RecordScrollBar()->value(), 5000) << "Home on the chart is the whole batch";
}

TEST_F(ChartNavigationTest, AMarkAtTheEdgeShowsOnWhichSideTheRecordLies) {
  using Edge = ui::ChannelChart::EdgeMark;
  chart_->ShowRange(1000, 2000);
  const struct {
    int position;
    Edge edge;
  } cases[] = {{1500, Edge::kNone},  {999, Edge::kLeft},   {1, Edge::kLeft},
               {2001, Edge::kRight}, {5000, Edge::kRight}, {1000, Edge::kNone}};
  const QRectF plot = chart_->chart()->plotArea();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    RecordScrollBar()->setValue(c.position);
    EXPECT_EQ(chart_->EdgeMarkShown(), c.edge);
    EXPECT_EQ(chart_->MarkerShown(), c.edge == Edge::kNone);
    if (c.edge == Edge::kNone) continue;
    const QRectF mark = chart_->EdgeMarkItem()->polygon().boundingRect();
    // The mark's centre lies inside the plot, within 10 pixels of the edge on its side.
    EXPECT_TRUE(plot.contains(mark.center()));
    EXPECT_LT(std::abs((c.edge == Edge::kLeft ? plot.left() : plot.right()) - mark.center().x()),
              10);
  }
  // After zooming out, record 4000 is in view, so the marker is back and no edge mark shows.
  RecordScrollBar()->setValue(4000);
  chart_->ShowWholeBatch();
  EXPECT_EQ(chart_->EdgeMarkShown(), Edge::kNone);
  EXPECT_TRUE(chart_->MarkerShown());
}

}  // namespace
}  // namespace oribi2::testing
