// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/text_file_writer.h"

#include <cerrno>
#include <random>

#include "decoding/file_error.h"
#include "exports/interrupt_cleanup.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using String = fs::path::string_type;
using Char = fs::path::value_type;

// ".<name>." and the tag take 12 of the 255 units that most systems allow in a name.
constexpr std::size_t kLongestKeptName = 243;

void (*g_temp_created_hook)() = nullptr;

#ifdef _WIN32
// The path in the form the system takes whole, whatever its length: a temporary name longer
// than its target's must not fail where the target's own name fits.
std::wstring WholePath(const fs::path& path) {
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

// A new file, never one that is already there. From its first moment it has `mode` when
// `exact_mode`, else `mode` less the umask, so a private table is never readable by others.
// On Windows a new file takes the folder's access rules, and it may be removed while it is
// open, so that an interruption can remove it at any moment.
std::FILE* CreateNew(const fs::path& path, fs::perms mode, bool exact_mode,
                     std::error_code& error) {
#ifdef _WIN32
  (void)mode;
  (void)exact_mode;
  const std::wstring whole = WholePath(path);
  const HANDLE handle = CreateFileW(whole.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = WindowsError(GetLastError());
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  std::FILE* file = fd == -1 ? nullptr : _fdopen(fd, "wb");
  if (file == nullptr) {
    error = SystemError(errno, FileError::kCannotCreate);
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
    error = SystemError(errno, FileError::kCannotCreate);
    return nullptr;
  }
  std::FILE* file = nullptr;
  if (!exact_mode || fchmod(fd, static_cast<mode_t>(mode)) == 0) file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = SystemError(errno, FileError::kCannotCreate);
    close(fd);
    unlink(path.c_str());
  }
  return file;
#endif
}

void RemoveFile(const fs::path& path) {
#ifdef _WIN32
  DeleteFileW(WholePath(path).c_str());
#else
  unlink(path.c_str());
#endif
}

// Puts `temp` in the place of `target` in one step: the target is either the earlier file or
// the new one, whole, also after a power loss.
std::error_code Replace(const fs::path& temp, const fs::path& target) {
#ifdef _WIN32
  // Windows refuses to replace a read-only file; asked first, so that every system says so.
  const DWORD attributes = GetFileAttributesW(WholePath(target).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return std::make_error_code(std::errc::permission_denied);
  }
  if (!MoveFileExW(WholePath(temp).c_str(), WholePath(target).c_str(),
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
bool ContinuesCharacter(Char c) {
#ifdef _WIN32
  return c >= 0xDC00 && c <= 0xDFFF;
#else
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
#endif
}

String TempName(const String& target_name, std::size_t keep, std::mt19937_64& rng) {
  while (keep > 0 && keep < target_name.size() && ContinuesCharacter(target_name[keep])) --keep;
  constexpr char kTagChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  String name(1, Char('.'));
  name.append(target_name, 0, keep);
  name.push_back(Char('.'));
  for (int i = 0; i < 6; ++i) name.push_back(Char(kTagChars[rng() % (sizeof kTagChars - 1)]));
  for (const char c : std::string_view(".tmp")) name.push_back(Char(c));
  return name;
}

}  // namespace

void SetTempCreatedHookForTesting(void (*hook)()) { g_temp_created_hook = hook; }

TextFileWriter::TextFileWriter(fs::path target, const BatchLogs& logs)
    : target_(std::move(target)) {
  if (logs.Contains(target_)) {
    Fail(FileError::kIsBatchLog);
    return;
  }
  try {
    CreateTemp();
    block_.reserve(kBlockSize + 4096);
  } catch (...) {
    // Out of memory: no destructor runs for a writer not made, so nothing may be left here.
    if (file_ != nullptr) std::fclose(file_);
    RemoveTemp();
    throw;
  }
}

TextFileWriter::~TextFileWriter() {
  if (file_ != nullptr) std::fclose(file_);
  RemoveTemp();
}

// A fresh name beside the target; "x" never opens a file that is already there. A target
// whose name is as long as the system allows gets a temporary name with its name shortened.
void TextFileWriter::CreateTemp() {
  std::random_device entropy;
  std::mt19937_64 rng((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
  const String name = target_.filename().native();
  std::size_t keep = name.size();
  // The mode of the file it will replace, or that of a new file.
  std::error_code status_error;
  const fs::file_status replaced = fs::status(target_, status_error);
  const bool replaces = !status_error && fs::is_regular_file(replaced);
  const fs::perms mode = replaces ? replaced.permissions() & fs::perms::all
                                  : fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read | fs::perms::group_write |
                                        fs::perms::others_read | fs::perms::others_write;
  const InterruptionsHeld held;
  std::error_code error;
  for (int attempt = 0; attempt < 32 && file_ == nullptr; ++attempt) {
    temp_ = target_.parent_path() / TempName(name, keep, rng);
    error.clear();
    file_ = CreateNew(temp_, mode, replaces, error);
    if (file_ != nullptr && g_temp_created_hook != nullptr) g_temp_created_hook();
    if (file_ != nullptr || error == std::errc::file_exists) continue;
    if (error != std::errc::filename_too_long || keep == 0) break;
    keep = keep > kLongestKeptName ? kLongestKeptName : keep / 2;
  }
  if (file_ == nullptr) {
    Fail(error ? error : make_error_code(FileError::kCannotCreate));
    temp_.clear();
    return;
  }
#ifdef _WIN32
  cleanup_ = std::make_unique<InterruptCleanup>(fs::path(WholePath(temp_)));
#else
  cleanup_ = std::make_unique<InterruptCleanup>(temp_);
#endif
}

void TextFileWriter::RemoveTemp() {
  if (!temp_.empty()) {
    RemoveFile(temp_);
    temp_.clear();
  }
  cleanup_.reset();
}

void TextFileWriter::Fail(std::error_code reason) {
  if (!error_) error_ = reason;
}

void TextFileWriter::WriteLine(std::string_view line) {
  block_.append(line);
  block_.append("\r\n");
  BlockWritten();
}

void TextFileWriter::FlushBlock() {
  if (file_ != nullptr && ok() && !block_.empty()) {
    errno = 0;
    if (std::fwrite(block_.data(), 1, block_.size(), file_) != block_.size()) {
      Fail(SystemError(errno, FileError::kWriteError));
    }
    written_ += block_.size();
    if (written_ - written_back_ >= kWritebackStep) StartWriteback();
  }
  block_.clear();
}

// The flush to disk at the commit waits only for what has not been written yet: a large file is
// written out while it is still being made, as a copy to disk would be. Only a start: errors
// show at the flush, and where the system has no such call the flush does it all.
void TextFileWriter::StartWriteback() {
#ifdef __linux__
  errno = 0;
  if (std::fflush(file_) != 0) {
    Fail(SystemError(errno, FileError::kWriteError));
    return;
  }
  sync_file_range(fileno(file_), static_cast<off64_t>(written_back_),
                  static_cast<off64_t>(written_ - written_back_), SYNC_FILE_RANGE_WRITE);
#endif
  written_back_ = written_;
}

WriteResult TextFileWriter::Commit() {
  FlushBlock();
  if (file_ != nullptr) {
#ifndef _WIN32
    // Windows has no such modes: the new file has the folder's access rules, and a read-only
    // target is refused by the replace.
    std::error_code ec;
    const fs::file_status replaced = fs::status(target_, ec);
    if (ok() && !ec && fs::is_regular_file(replaced)) {
      fs::permissions(temp_, replaced.permissions() & fs::perms::all, fs::perm_options::replace,
                      ec);
      if (ec) Fail(ec);
    }
#endif
    errno = 0;
    if (ok() && std::fflush(file_) != 0) Fail(SystemError(errno, FileError::kWriteError));
    errno = 0;
    if (ok() && !SyncToDisk(file_)) Fail(SystemError(errno, FileError::kWriteError));
    errno = 0;
    if (std::fclose(file_) != 0) Fail(SystemError(errno, FileError::kWriteError));
    file_ = nullptr;
  }
  if (!ok()) return {target_, error_};
  if (const std::error_code ec = Replace(temp_, target_)) {
    Fail(ec);
    return {target_, error_};
  }
  temp_.clear();
  cleanup_.reset();
  SyncFolder(target_.parent_path());
  return {target_, {}};
}

}  // namespace oribi2
