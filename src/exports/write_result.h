// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <system_error>

namespace oribi2 {

// What became of a file that a writer was asked for: where it goes and, when it was not
// written, why. The reason becomes text only where it is shown (status line, standard error).
struct WriteResult {
  std::filesystem::path path;
  std::error_code error;  // none when the file was written whole

  bool ok() const { return !error; }
};

}  // namespace oribi2
