#pragma once

#include <QIcon>
#include <QPixmap>

namespace oribi2::ui {

// The program's 64 x 64 picture, drawn in code: a small satellite with two solar panels on a
// dark blue disc. Icon of both windows and the picture of the about box.
QPixmap ProgramPixmap();
QIcon ProgramIcon();

}  // namespace oribi2::ui
