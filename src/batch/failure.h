// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace oribi2 {

// The reason given when an allocation failed.
inline constexpr std::string_view kOutOfMemory = "memory ran out";

// The step of a batch that failed: of a decode run, the end of a live session or an output.
enum class Stage {
  kOpen,         // the log could not be opened
  kRead,         // reading the log failed part way
  kAbandoned,    // the program ended the run
  kNotWritten,   // an output (a table, the report...) was not written
  kListener,     // a listener of the run failed
  kStopped,      // the run could not go on (memory ran out)
  kNotCaptured,  // received bytes (`amount`) could not be written to the capture
  kNoRecord,     // the record asked for (`amount`) is not in the batch
};

// Failures the batch names itself, beside the system's and the writers' error codes.
enum class BatchError {
  kProgramEnding = 1,
  kOutOfMemory,
  kNoSuchRecord,
};

const std::error_category& BatchErrorCategory();
std::error_code make_error_code(BatchError error);

// One failure, as every part of the batch reports it: the file it concerns, the step that
// failed and why. A failed listener gives its reason in its own words (`detail`); every other
// failure as `error`. The words are made only where the failure is shown (StageName, Reason).
struct Failure {
  std::filesystem::path file;
  Stage stage = Stage::kOpen;
  std::error_code error;
  std::string detail;
  std::int64_t amount = 0;  // bytes not captured; the record asked for
};

// "cannot open", "read error", "abandoned", "not written", "listener failed", "decoding
// stopped", "received bytes could not be captured", "no such record".
std::string_view StageName(Stage stage);
// The failure's reason as the system or the listener gave it.
std::string Reason(const Failure& failure);

// The names the window still uses.
using RunFailure = Failure;
using RunStage = Stage;

}  // namespace oribi2

template <>
struct std::is_error_code_enum<oribi2::BatchError> : std::true_type {};
