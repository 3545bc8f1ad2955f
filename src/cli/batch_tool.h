// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"

namespace oribi2 {

class TimeSource;

// The name that stands for standard input as a log and for standard output as the export.
inline constexpr std::string_view kStandardStreamName = "-";

// The batch tool: decodes the logs named in `args` (without the program name) as one batch and
// writes the requested exports. Per-log summaries go to `out` (to `err` when the analysis
// table goes to `out`), failures and usage to `err`; a log named "-" is read from `in` (null:
// standard input is closed, and such a log fails).
// Returns the exit status. `time` null means the system clock.
int RunBatchTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 TimeSource* time = nullptr, std::FILE* in = stdin);

}  // namespace oribi2
