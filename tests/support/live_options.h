// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "live/live_session.h"

namespace oribi2::testing {

// A live session's options whose rescue folders are the test's own (none by default), never
// the user's.
inline LiveSession::Options SessionOptions(std::string source,
                                           std::optional<std::filesystem::path> capture,
                                           std::filesystem::path followed = {},
                                           std::vector<std::filesystem::path> rescue = {}) {
  LiveSession::Options options;
  options.source_name = std::move(source);
  options.capture_folder = std::move(capture);
  options.followed_log = std::move(followed);
  options.rescue_folders = std::move(rescue);
  return options;
}

}  // namespace oribi2::testing
