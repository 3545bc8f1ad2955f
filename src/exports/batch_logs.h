// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/file_identity.h"

namespace oribi2 {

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
