// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/display_check.h"

#include <QtGlobal>

namespace oribi2::ui {

namespace {

// Whether platform `name` (without its ":options") can start here.
bool CanStart(std::string_view name, const DisplaySurroundings& here) {
  // An "xcb" entry can start only when an X display is named, from DISPLAY or from -display.
  if (name == "xcb") return !here.x_display.empty();
  // Any name beginning "wayland", such as "wayland-egl", needs WAYLAND_DISPLAY. On a name shorter
  // than seven characters substr() returns the whole name, so "way" does not match.
  if (name.substr(0, 7) == "wayland") return !here.wayland_display.empty();
  // Every other platform passes here, since it asks for neither display.
  return true;
}

}  // namespace

// Needs an X11 or Wayland display only on Unix systems other than macOS and Android.
std::string NoDisplayProblem(const DisplaySurroundings& here) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
  bool can_start = false;
  if (here.platform.empty()) {
    // With no platform asked for, Qt chooses its own, and either display is enough.
    can_start = !here.x_display.empty() || !here.wayland_display.empty();
  } else {
    // "wayland;xcb": the first that can start is taken.
    std::string_view rest = here.platform;
    while (!can_start && !rest.empty()) {
      const std::size_t end = rest.find(';');
      std::string_view entry = rest.substr(0, end);
      // Options are dropped before the name is compared: "xcb:foo" is checked as "xcb".
      entry = entry.substr(0, entry.find(':'));
      // An empty entry, as in "wayland;;xcb", counts as one that cannot start, and the loop goes
      // on to the next.
      can_start = !entry.empty() && CanStart(entry, here);
      // Example: "wayland;xcb" with only DISPLAY set: "wayland" fails, then rest is "xcb", which
      // passes.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
  }
  if (can_start) return {};
  return "oribi2-decoder: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY "
         "is set)\n"
         "To decode logs or receive without a display, use oribi2-batch (see 'oribi2-batch "
         "--help').\n";
#else
  (void)here;
  (void)&CanStart;
  // On these systems a window is never refused.
  return {};
#endif
}

}  // namespace oribi2::ui
