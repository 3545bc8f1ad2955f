// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <system_error>
#include <type_traits>

namespace oribi2 {

// File failures in the program's own words: the refusals it makes itself, and the fallbacks for
// failures the system gives no error number for. They travel as std::error_code beside the
// system's own errors and become text only where they are shown.
enum class FileError {
  kNotRegularFile = 1,
  kCannotOpen,
  kReadError,
  kCannotCreate,
  kWriteError,
  kIsBatchLog,
};

const std::error_category& FileErrorCategory();
std::error_code make_error_code(FileError error);

// The system's error number `err` (errno) as an error code, or `fallback` when it is 0.
std::error_code SystemError(int err, FileError fallback);

}  // namespace oribi2

template <>
struct std::is_error_code_enum<oribi2::FileError> : std::true_type {};
