// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace oribi2 {

class TimeSource;

// True when `args` ask the batch tool to receive live (--receive).
bool IsReceiveCommand(const std::vector<std::string>& args);

// Receives from the source named in `args` until SIGINT or SIGTERM, which end it with status 0:
// one line per beacon to `out` as it arrives, source and capture states to `err`; then the
// capture's table and the outputs asked for. Returns the exit status.
int RunReceive(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               TimeSource* time = nullptr);

}  // namespace oribi2
