// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/file_error.h"

namespace oribi2 {
namespace {

// The category gives the codes of FileError their text and the category name "oribi2 file".
class FileErrorCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "oribi2 file"; }
  std::string message(int error) const override {
    switch (static_cast<FileError>(error)) {
      case FileError::kNotRegularFile:
        return "not a regular file";
      case FileError::kCannotOpen:
        return "cannot open file";
      case FileError::kReadError:
        return "read error";
      case FileError::kCannotCreate:
        return "cannot create file";
      case FileError::kWriteError:
        return "write error";
      case FileError::kIsBatchLog:
        return "it is a log of this batch";
    }
    // A number outside the enum gets this general text.
    return "file error";
  }
};

}  // namespace

const std::error_category& FileErrorCategory() {
  // A function-local static makes one instance for the program, created on first call. Error codes
  // compare their category by identity, so every code must share it.
  static const FileErrorCategoryImpl category;
  return category;
}

std::error_code make_error_code(FileError error) {
  return {static_cast<int>(error), FileErrorCategory()};
}

std::error_code SystemError(int err, FileError fallback) {
  // An errno of 0 means the system gave no reason. For example, SystemError(0,
  // FileError::kReadError) shows "read error".
  return err != 0 ? std::error_code(err, std::generic_category()) : make_error_code(fallback);
}

}  // namespace oribi2
