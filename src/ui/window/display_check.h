// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace oribi2::ui {

// What the window needs to know of its surroundings to tell whether a window can be shown: the
// platform asked for (QT_QPA_PLATFORM or -platform; empty: Qt's default) and the displays the
// environment names.
struct DisplaySurroundings {
  std::string platform;
  std::string x_display;        // DISPLAY, or -display
  std::string wayland_display;  // WAYLAND_DISPLAY
};

// Why no window can be shown here (an ssh session, a server), as a message for the terminal that
// points to the batch tool; empty when it can. Platforms that need no display (offscreen,
// minimal, a frame buffer, VNC) are never refused. Only X11 and Wayland systems have anything to
// refuse: elsewhere the platform's own window system is always there.
std::string NoDisplayProblem(const DisplaySurroundings& here);

}  // namespace oribi2::ui
