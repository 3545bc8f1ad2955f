// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace oribi2 {

// The user's folder for state a program keeps: $XDG_STATE_HOME (when absolute) or
// ~/.local/state, %LOCALAPPDATA% on Windows; empty when the system names none.
std::filesystem::path UserStateFolder();

// Where received bytes the capture could not take are rescued, in the order tried: the user's
// state folder's `program`/rescue, then the system's temporary folder.
std::vector<std::filesystem::path> RescueFolders(std::string_view program);

}  // namespace oribi2
