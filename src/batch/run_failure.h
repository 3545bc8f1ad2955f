// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace oribi2 {

// The reason given when an allocation failed.
inline constexpr std::string_view kOutOfMemory = "memory ran out";

// The step of a decode run that failed.
enum class RunStage {
  kOpen,       // the log could not be opened
  kRead,       // reading the log failed part way
  kAbandoned,  // the program ended the run
  kTable,      // the log's table was not written
  kListener,   // a listener of the run failed
  kStopped,    // the run could not go on (memory ran out)
};

// Failures a run names itself, beside the system's and the writers' error codes.
enum class RunError {
  kProgramEnding = 1,
  kOutOfMemory,
};

const std::error_category& RunErrorCategory();
std::error_code make_error_code(RunError error);

// One failure of a run: the file it concerns, the step that failed and why. A failed listener
// gives its reason in its own words (`listener_message`); every other failure as `error`. The
// words are made only where the failure is shown (StageName, Reason).
struct RunFailure {
  std::filesystem::path file;
  RunStage stage = RunStage::kOpen;
  std::error_code error;
  std::string listener_message;
};

// "cannot open", "read error", "abandoned", "not written", "listener failed", "decoding
// stopped".
std::string_view StageName(RunStage stage);
// The failure's reason as the system or the listener gave it.
std::string Reason(const RunFailure& failure);

}  // namespace oribi2

template <>
struct std::is_error_code_enum<oribi2::RunError> : std::true_type {};
