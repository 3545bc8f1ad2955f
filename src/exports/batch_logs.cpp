// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/batch_logs.h"

namespace oribi2 {
namespace {

// The name a chain of symbolic links leads to, whether a file is there yet or not: a dangling
// link stands for the file it will reach once that file is made.
std::filesystem::path Followed(std::filesystem::path path) {
  // As many links as the system itself follows before it gives up.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) break;
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

// A name made absolute and clean, for files that cannot be compared by identity.
std::filesystem::path Normal(const std::filesystem::path& path) {
  const std::filesystem::path followed = Followed(path);
  std::error_code ec;
  std::filesystem::path normal = std::filesystem::weakly_canonical(followed, ec);
  if (ec) normal = std::filesystem::absolute(followed, ec).lexically_normal();
  return normal;
}

}  // namespace

BatchLogs::BatchLogs(const std::vector<std::filesystem::path>& logs) {
  for (const auto& log : logs) Add(log);
}

void BatchLogs::Clear() {
  files_.clear();
  absent_.clear();
}

void BatchLogs::Add(const std::filesystem::path& log) {
  if (const auto id = IdentityOf(log)) {
    files_.insert(*id);
  } else {
    absent_.push_back(Normal(log));
  }
}

bool BatchLogs::Contains(const std::filesystem::path& file) const {
  const auto id = IdentityOf(file);
  if (id && files_.count(*id) != 0) return true;
  if (absent_.empty()) return false;
  const std::filesystem::path normal = Normal(file);
  for (const auto& log : absent_) {
    if (id ? IdentityOf(log) == id : log == normal) return true;
  }
  return false;
}

}  // namespace oribi2
