// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace oribi2 {

// The batch tool's exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// Standard output's reader went away: 128 + SIGPIPE, as a shell reports the signal's end.
inline constexpr int kExitBrokenPipe = 141;

}  // namespace oribi2
