// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <system_error>

namespace oribi2 {

// An exclusive lock on a file (made when missing), held until the object goes: a second
// holder, in another program or in this one, is refused at once rather than kept waiting.
// The system drops it when the program ends, however it ends.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return held_; }
  // Why it is not held; std::errc::resource_unavailable_try_again when another holds it.
  const std::error_code& Error() const { return error_; }

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool held_ = false;
  std::error_code error_;
};

}  // namespace oribi2
