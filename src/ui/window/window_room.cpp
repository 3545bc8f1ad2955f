// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/window_room.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace oribi2::ui {

// The area's size now is kept as the designed size, and all growth is measured from it. Making the
// area the parent deletes this object with the area.
WindowRoom::WindowRoom(QWidget* area) : QObject(area), area_(area), designed_(area->size()) {
  area->installEventFilter(this);
}

void WindowRoom::Grows(QWidget* widget) {
  // The widget's present geometry is kept as its designed place, so widgets must be registered
  // while the area is at its designed size.
  placed_.push_back({widget, widget->geometry(), Kind::kGrows});
}

void WindowRoom::FollowsBottom(QWidget* widget, double right, double wider) {
  placed_.push_back({widget, widget->geometry(), Kind::kFollowsBottom, right, wider});
}

void WindowRoom::SpansWidth(QWidget* widget) {
  placed_.push_back({widget, widget->geometry(), Kind::kSpansWidth});
}

void WindowRoom::Place() {
  // Growth is clamped at zero: below the designed size nothing shrinks, and every widget stays at
  // its designed place.
  const int more_width = std::max(area_->width() - designed_.width(), 0);
  const int more_height = std::max(area_->height() - designed_.height(), 0);
  for (const Placed& p : placed_) {
    QRect r = p.designed;
    switch (p.kind) {
      case Kind::kGrows:
        r.setWidth(r.width() + more_width);
        r.setHeight(r.height() + more_height);
        break;
      case Kind::kFollowsBottom:
        // Rounded the same way for every control, so that neighbours stay edge to edge.
        r.translate(static_cast<int>(p.right * more_width), more_height);
        // The right edge is set from the designed right edge, not from the moved one, so the move
        // is not counted twice.
        r.setRight(p.designed.right() + static_cast<int>((p.right + p.wider) * more_width));
        break;
      // Only the width changes: a spanning widget is never made narrower than designed.
      case Kind::kSpansWidth: r.setWidth(std::max(r.width(), area_->width())); break;
    }
    // Geometry is set only when it differs, which avoids needless moves and resizes of the widget.
    if (p.widget->geometry() != r) p.widget->setGeometry(r);
  }
}

bool WindowRoom::eventFilter(QObject* watched, QEvent* event) {
  // The base class's result is returned, so the resize still reaches the area itself.
  if (watched == area_ && event->type() == QEvent::Resize) Place();
  return QObject::eventFilter(watched, event);
}

}  // namespace oribi2::ui
