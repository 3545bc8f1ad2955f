// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/failure.h"

namespace oribi2 {
namespace {

// Gives the text for BatchError codes; kOutOfMemory shares its words with the constant of that
// name.
class BatchErrorCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "oribi2 batch"; }
  std::string message(int error) const override {
    switch (static_cast<BatchError>(error)) {
      case BatchError::kProgramEnding:
        return "the program is ending";
      case BatchError::kOutOfMemory:
        return std::string(kOutOfMemory);
      case BatchError::kNoSuchRecord:
        return "no such record";
    }
    // Values outside the enum, such as 0, fall through to here.
    return "batch error";
  }
};

}  // namespace

const std::error_category& BatchErrorCategory() {
  // One static instance: error_code compares categories by address, so every code must use the
  // same object.
  static const BatchErrorCategoryImpl category;
  return category;
}

// Found by lookup through the is_error_code_enum specialisation, letting BatchError convert to
// error_code.
std::error_code make_error_code(BatchError error) {
  return {static_cast<int>(error), BatchErrorCategory()};
}

std::string_view StageName(Stage stage) {
  switch (stage) {
    case Stage::kOpen:
      return "cannot open";
    case Stage::kRead:
      return "read error";
    case Stage::kAbandoned:
      return "abandoned";
    case Stage::kNotWritten:
      return "not written";
    case Stage::kListener:
      return "listener failed";
    case Stage::kStopped:
      return "decoding stopped";
    case Stage::kNotCaptured:
      return "received bytes could not be captured";
    case Stage::kNoRecord:
      return "no such record";
  }
  return "failed";
}

// A listener failure carries no error code, so its words come from detail.
std::string Reason(const Failure& failure) {
  return failure.stage == Stage::kListener ? failure.detail : failure.error.message();
}

}  // namespace oribi2
