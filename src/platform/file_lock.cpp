// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_lock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace oribi2 {

#ifdef _WIN32
// `OPEN_ALWAYS` makes the file when it is missing. The handle is kept even if locking fails, so
// the destructor closes it either way.
FileLock::FileLock(const std::filesystem::path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    return;
  }
  handle_ = h;
  // Offset zero with a length of `MAXDWORD`:`MAXDWORD` covers every byte the file could ever have.
  OVERLAPPED whole{};
  // `LOCKFILE_FAIL_IMMEDIATELY` returns instead of waiting. Any refusal is reported as
  // `try_again`, whatever the system's reason.
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                 &whole) == 0) {
    error_ = std::make_error_code(std::errc::resource_unavailable_try_again);
    return;
  }
  held_ = true;
}

FileLock::~FileLock() {
  // Closing the handle gives up the lock with it.
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}
#else
FileLock::FileLock(const std::filesystem::path& path) {
  // A new file gets 0644 less the umask. `O_CLOEXEC` keeps the descriptor, and so the lock, out of
  // programs this one starts.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = std::error_code(errno, std::generic_category());
    return;
  }
  // flock, not fcntl: its lock belongs to the open file, so a second holder in this same
  // program is refused as well.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // `EWOULDBLOCK` is mapped so that both systems report "held by another" as the same code.
    error_ = errno == EWOULDBLOCK ? std::make_error_code(std::errc::resource_unavailable_try_again)
                                  : std::error_code(errno, std::generic_category());
    return;
  }
  held_ = true;
}

FileLock::~FileLock() {
  // Closing the last descriptor of the open file drops the flock.
  if (fd_ >= 0) close(fd_);
}
#endif

}  // namespace oribi2
