// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

class QPainter;

namespace oribi2::ui {

// The side of the square the program's picture is drawn in.
inline constexpr int kProgramIconUnits = 64;

// The program's picture, drawn in code: a small satellite with two solar panels on a dark blue
// disc, in a square of kProgramIconUnits; scale the painter for other sizes.
void PaintProgramIcon(QPainter& painter);
// The picture at `size` x `size` pixels.
QImage ProgramImage(int size);
// At 64 x 64: icon of both windows and the picture of the about box.
QPixmap ProgramPixmap();
QIcon ProgramIcon();

}  // namespace oribi2::ui
