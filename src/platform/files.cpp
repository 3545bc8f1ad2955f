// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files.h"

#include <cerrno>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace oribi2 {
namespace {

namespace fs = std::filesystem;

// errno as an error code; none when the system gave no reason.
std::error_code ErrnoError() {
  return errno != 0 ? std::error_code(errno, std::generic_category()) : std::error_code();
}

#ifdef _WIN32
// The path in the form the system takes whole, whatever its length: a temporary name longer
// than its target's must not fail where the target's own name fits.
std::wstring WholeText(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return path.native();
  std::wstring text = absolute.lexically_normal().make_preferred().native();
  if (text.rfind(LR"(\\?\)", 0) == 0) return text;
  if (text.rfind(LR"(\\)", 0) == 0) return LR"(\\?\UNC\)" + text.substr(2);
  return LR"(\\?\)" + text;
}

// The system's error as the program words it: the errors it acts on as their portable codes.
std::error_code WindowsError(DWORD code) {
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_FILENAME_EXCED_RANGE:
      return std::make_error_code(std::errc::filename_too_long);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(std::errc::permission_denied);
    default:
      return {static_cast<int>(code), std::system_category()};
  }
}
#endif

}  // namespace

fs::path WholePath(const fs::path& path) {
#ifdef _WIN32
  return fs::path(WholeText(path));
#else
  return path;
#endif
}

// A new file, never one that is already there. From its first moment it has `mode` when
// `exact_mode`, else `mode` less the umask, so a private table is never readable by others.
// On Windows a new file takes the folder's access rules, and it may be removed while it is
// open, so that an interruption can remove it at any moment.
std::FILE* CreateNewFile(const fs::path& path, fs::perms mode, bool exact_mode,
                         std::error_code& error) {
#ifdef _WIN32
  (void)mode;
  (void)exact_mode;
  const std::wstring whole = WholeText(path);
  const HANDLE handle = CreateFileW(whole.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = WindowsError(GetLastError());
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  std::FILE* file = fd == -1 ? nullptr : _fdopen(fd, "wb");
  if (file == nullptr) {
    error = ErrnoError();
    if (fd != -1) {
      _close(fd);
    } else {
      CloseHandle(handle);
    }
    DeleteFileW(whole.c_str());
  }
  return file;
#else
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      static_cast<mode_t>(mode));
  if (fd < 0) {
    error = ErrnoError();
    return nullptr;
  }
  std::FILE* file = nullptr;
  if (!exact_mode || fchmod(fd, static_cast<mode_t>(mode)) == 0) file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = ErrnoError();
    close(fd);
    unlink(path.c_str());
  }
  return file;
#endif
}

void RemoveFile(const fs::path& path) {
#ifdef _WIN32
  DeleteFileW(WholeText(path).c_str());
#else
  unlink(path.c_str());
#endif
}

// Puts `temp` in the place of `target` in one step: the target is either the earlier file or
// the new one, whole, also after a power loss.
std::error_code MoveIntoPlace(const fs::path& temp, const fs::path& target) {
#ifdef _WIN32
  // Windows refuses to replace a read-only file; asked first, so that every system says so.
  const DWORD attributes = GetFileAttributesW(WholeText(target).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return std::make_error_code(std::errc::permission_denied);
  }
  if (!MoveFileExW(WholeText(temp).c_str(), WholeText(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return WindowsError(GetLastError());
  }
  return {};
#else
  std::error_code ec;
  fs::rename(temp, target, ec);
  return ec;
#endif
}

bool SyncToDisk(std::FILE* file) {
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}

// Makes the new name in the folder last across a power loss; where the system does not allow
// it, the rename has still been made.
void SyncFolder(const fs::path& folder) {
#ifndef _WIN32
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
#else
  (void)folder;
#endif
}

// Where a name can be cut without splitting a character: not before a UTF-8 continuation byte
// or a UTF-16 low surrogate.
bool ContinuesCharacter(std::filesystem::path::value_type c) {
#ifdef _WIN32
  return c >= 0xDC00 && c <= 0xDFFF;
#else
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
#endif
}

std::error_code CarryPermissions(const fs::path& target, const fs::path& temp) {
#ifdef _WIN32
  // Windows has no such modes: the new file has the folder's access rules, and a read-only
  // target is refused by the replace.
  (void)target;
  (void)temp;
  return {};
#else
  std::error_code ec;
  const fs::file_status replaced = fs::status(target, ec);
  if (ec || !fs::is_regular_file(replaced)) return {};
  fs::permissions(temp, replaced.permissions() & fs::perms::all, fs::perm_options::replace, ec);
  return ec;
#endif
}

void StartWriteback(std::FILE* file, std::uint64_t from, std::uint64_t length) {
#ifdef __linux__
  sync_file_range(fileno(file), static_cast<off64_t>(from), static_cast<off64_t>(length),
                  SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
  (void)from;
  (void)length;
#endif
}

#ifdef _WIN32
int OpenNewDescriptor(const fs::path& path) {
  int fd = -1;
  _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYWR,
            _S_IREAD | _S_IWRITE);
  return fd;
}
long WriteDescriptor(int fd, const std::uint8_t* p, std::size_t n) {
  return _write(fd, p, static_cast<unsigned>(n > (1u << 30) ? (1u << 30) : n));
}
int SyncDescriptor(int fd) { return _commit(fd); }
int CloseDescriptor(int fd) { return _close(fd); }
bool StillThere(int, const fs::path&) { return true; }
#else
int OpenNewDescriptor(const fs::path& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
long WriteDescriptor(int fd, const std::uint8_t* p, std::size_t n) { return write(fd, p, n); }
int SyncDescriptor(int fd) { return fsync(fd); }
int CloseDescriptor(int fd) { return close(fd); }
bool StillThere(int fd, const fs::path& path) {
  struct stat open_file {};
  struct stat named {};
  if (fstat(fd, &open_file) != 0) return true;  // cannot tell: writing will say
  return stat(path.c_str(), &named) == 0 && named.st_dev == open_file.st_dev &&
         named.st_ino == open_file.st_ino;
}
#endif

}  // namespace oribi2
