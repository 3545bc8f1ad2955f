// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/batch_logs.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <io.h>
#else
#include <sys/stat.h>
#endif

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

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
#ifdef _WIN32
  // A folder opens only with backup semantics; no access right is needed to read the index.
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL got = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!got) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
#else
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#endif
}

std::optional<FileIdentity> IdentityOf(std::FILE* stream) {
#ifdef _WIN32
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
#else
  struct stat st {};
  if (::fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#endif
}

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
