// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_identity.h"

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

// Windows identifies a file by its volume serial and 64-bit file index, and other systems by
// device and inode. Both `CreateFileW` without `FILE_FLAG_OPEN_REPARSE_POINT` and `stat` follow
// links to the target.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
#ifdef _WIN32
  // A folder opens only with backup semantics; no access right is needed to read the index.
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A missing file, or one the system refuses to open, has no identity.
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL got = GetFileInformationByHandle(file, &info);
  // The handle is closed before the result is checked, so neither path leaks it.
  CloseHandle(file);
  if (!got) return std::nullopt;
  // The cast widens before the shift, and `<<` binds tighter than `|`. For example, high 1 and low
  // 5 give 4294967301.
  return FileIdentity{info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
#else
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#endif
}

// The stream is only borrowed: neither its handle nor its descriptor is closed here.
std::optional<FileIdentity> IdentityOf(std::FILE* stream) {
#ifdef _WIN32
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  // Pipes, consoles and character devices are not disk files and get no identity.
  if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
#else
  struct stat st {};
  // `S_ISREG` turns away pipes, terminals, devices and folders alike.
  if (::fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#endif
}

}  // namespace oribi2
