// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run_failure.h"

namespace oribi2 {
namespace {

// Gives each RunError value its words, so that a std::error_code made by make_error_code prints
// the run's own reason beside system and writer codes.
class RunErrorCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "oribi2 run"; }
  std::string message(int error) const override {
    switch (static_cast<RunError>(error)) {
      case RunError::kProgramEnding:
        return "the program is ending";
      case RunError::kOutOfMemory:
        return std::string(kOutOfMemory);
    }
    // A value outside the enum, such as 0, matches no case and gets this generic text.
    return "run error";
  }
};

}  // namespace

const std::error_category& RunErrorCategory() {
  // There is one instance for the whole program, because error codes compare equal only when they
  // point to the same category object.
  static const RunErrorCategoryImpl category;
  return category;
}

std::error_code make_error_code(RunError error) {
  return {static_cast<int>(error), RunErrorCategory()};
}

std::string_view StageName(RunStage stage) {
  switch (stage) {
    case RunStage::kOpen:
      return "cannot open";
    case RunStage::kRead:
      return "read error";
    case RunStage::kAbandoned:
      return "abandoned";
    case RunStage::kTable:
      return "not written";
    case RunStage::kListener:
      return "listener failed";
    case RunStage::kStopped:
      return "decoding stopped";
  }
  return "failed";
}

std::string Reason(const RunFailure& failure) {
  // A listener failure carries its reason as text rather than as a code, so only that stage reads
  // listener_message.
  return failure.stage == RunStage::kListener ? failure.listener_message : failure.error.message();
}

}  // namespace oribi2
