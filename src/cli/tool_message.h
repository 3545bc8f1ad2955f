// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "batch/failure.h"

namespace oribi2 {

// Starts one of the tool's messages on `err` ("oribi2-batch: ") and returns `err` for the rest.
std::ostream& ToolMessage(std::ostream& err);

// A path as the tool prints it: its UTF-8 bytes (as given, on any system), control
// characters escaped.
std::string Name(const std::filesystem::path& path);

// One message per failure: "NAME: STAGE: REASON", or for a missing record "no record N: the
// `whole` (batch, session) has `records` records". A failed write to the tool's own standard
// output is not shown here: the tool says so once as it ends.
void PrintFailures(std::ostream& err, const std::vector<Failure>& failures, std::string_view whole,
                   std::int64_t records);

}  // namespace oribi2
