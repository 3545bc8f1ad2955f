// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "cli/sharing.h"

namespace oribi2 {

class TimeSource;

// A live session as the command line asks for it; checked as a usage before it is run.
struct ReceiveOptions {
  std::string source;  // tcp:HOST:PORT, serial:DEVICE:BAUD or file:LOG
  std::optional<std::filesystem::path> capture_dir;
  std::optional<std::filesystem::path> export_file;
  std::optional<std::int64_t> report;
  bool mag = false;
  bool no_tables = false;
  char separator = 0;  // 0 for the locale's
  ShareRequest share;  // each beacon shared as it arrives, when asked for
  bool frames = false;  // list frames as they arrive instead of beacons; no table
  bool jsonl = false;   // lines as JSON objects
};

// Why `options` cannot start a session, as a one-line usage error; "" when they can.
std::string ReceiveUsageProblem(const ReceiveOptions& options);

// Receives from `options.source` until SIGINT or SIGTERM, which end it with status 0: one line
// per beacon to `out` as it arrives (or one per frame with `frames`), source and capture states to `err`; then the capture's
// table and the outputs asked for. Returns the exit status.
int RunReceive(const ReceiveOptions& options, std::ostream& out, std::ostream& err,
               TimeSource* time = nullptr);

}  // namespace oribi2
