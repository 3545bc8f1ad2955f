// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>
#include <vector>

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

// The logs of a batch: those read, the one being read and those still queued. No output of
// the batch may replace any of them.
class BatchLogs {
 public:
  BatchLogs() = default;
  explicit BatchLogs(const std::vector<std::filesystem::path>& logs);

  void Clear();
  // Notes the file now at `log`; a log that is not there yet is kept by its name.
  void Add(const std::filesystem::path& log);
  void Add(const FileIdentity& log) { files_.insert(log); }
  // True when `file` names one of the logs, by identity or, for a log not there when added,
  // by identity now or by its name.
  bool Contains(const std::filesystem::path& file) const;

 private:
  std::set<FileIdentity> files_;
  std::vector<std::filesystem::path> absent_;
};

}  // namespace oribi2
