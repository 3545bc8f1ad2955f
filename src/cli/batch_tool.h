// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace oribi2 {

class TimeSource;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The batch tool: decodes the logs named in `args` (without the program name) as one batch and
// writes the requested exports. Per-log summaries go to `out`, failures and usage to `err`.
// Returns the exit status. `time` null means the system clock.
int RunBatchTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 TimeSource* time = nullptr);

}  // namespace oribi2
