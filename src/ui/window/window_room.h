// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace oribi2::ui {

// Room in a window larger than its designed size: the panel keeps its place and size, the chart
// grows to the right and down, the line below it keeps its distance from the bottom edge and
// spans the window's width (its controls share the width gained), and a rule across the window
// stays across it. At the designed size every control is where it was designed.
class WindowRoom : public QObject {
 public:
  // `area` is the widget the controls are placed in, at its designed size now.
  explicit WindowRoom(QWidget* area);

  void Grows(QWidget* widget);  // with the window's width and height
  // Moves down with the bottom edge; moves right by `right` and widens by `wider` of the width
  // gained (fractions 0 to 1).
  void FollowsBottom(QWidget* widget, double right = 0, double wider = 0);
  void SpansWidth(QWidget* widget);  // at least as wide as the window

  // Places everything for the area's present size.
  void Place();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Kind { kGrows, kFollowsBottom, kSpansWidth };
  struct Placed {
    QWidget* widget;
    QRect designed;
    Kind kind;
    double right = 0;
    double wider = 0;
  };
  QWidget* area_;
  QSize designed_;
  std::vector<Placed> placed_;
};

}  // namespace oribi2::ui
