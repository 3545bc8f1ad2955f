// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace oribi2 {

// Starts one of the tool's messages on `err` ("oribi2-batch: ") and returns `err` for the rest.
std::ostream& ToolMessage(std::ostream& err);

// A path as the tool prints it: its UTF-8 bytes (as given, on any system), control
// characters escaped.
std::string Name(const std::filesystem::path& path);

}  // namespace oribi2
