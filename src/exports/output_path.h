// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string_view>

namespace oribi2 {

inline constexpr std::string_view kTableSuffix = ".csv";
inline constexpr std::string_view kReportSuffix = ".tlm";
inline constexpr std::string_view kMagSuffix = "_mag.csv";

// The path of an output named after an input: the folder stays; the file name is cut at its
// first "." that is not its first character, and `suffix` follows. A name without such a "."
// gets the suffix appended. a.b.kss gives a.csv; /x/.logs/pass.kss gives /x/.logs/pass.csv.
std::filesystem::path DerivedOutputPath(const std::filesystem::path& input,
                                        std::string_view suffix);

}  // namespace oribi2
