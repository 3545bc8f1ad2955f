// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <compare>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace oribi2 {

// A file as the system knows it, whatever its name: the same file through any path, link or
// second name has the same identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file at `path`, links followed; none when there is no such file.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// The identity of the file an open stream reads or writes; none for a pipe, a terminal or a
// device, which no output can replace.
std::optional<FileIdentity> IdentityOf(std::FILE* stream);

}  // namespace oribi2
