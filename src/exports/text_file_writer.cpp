// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/text_file_writer.h"

#include <cerrno>
#include <random>

#include "decoding/file_error.h"
#include "platform/files.h"
#include "platform/interrupt_cleanup.h"


namespace oribi2 {
namespace {

namespace fs = std::filesystem;
using String = fs::path::string_type;
using Char = fs::path::value_type;

// ".<name>." and the tag take 12 of the 255 units that most systems allow in a name.
constexpr std::size_t kLongestKeptName = 243;

void (*g_temp_created_hook)() = nullptr;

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
  // Only a file is replaced: a rename over a device, a pipe or a socket takes its name away
  // (run as root, /dev/null itself). A folder is left to the rename, which refuses it.
  if (!status_error && fs::exists(replaced) && !replaces && !fs::is_directory(replaced)) {
    Fail(make_error_code(FileError::kNotRegularFile));
    return;
  }
  const fs::perms mode = replaces ? replaced.permissions() & fs::perms::all
                                  : fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read | fs::perms::group_write |
                                        fs::perms::others_read | fs::perms::others_write;
  const InterruptionsHeld held;
  std::error_code error;
  for (int attempt = 0; attempt < 32 && file_ == nullptr; ++attempt) {
    temp_ = target_.parent_path() / TempName(name, keep, rng);
    error.clear();
    file_ = CreateNewFile(temp_, mode, replaces, error);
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
  cleanup_ = std::make_unique<InterruptCleanup>(WholePath(temp_));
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
  if (kStartsWriteback) {
    errno = 0;
    if (std::fflush(file_) != 0) {
      Fail(SystemError(errno, FileError::kWriteError));
      return;
    }
    oribi2::StartWriteback(file_, written_back_, written_ - written_back_);
  }
  written_back_ = written_;
}

WriteResult TextFileWriter::Commit() {
  FlushBlock();
  if (file_ != nullptr) {
    if (ok()) {
      if (const std::error_code ec = CarryPermissions(target_, temp_)) Fail(ec);
    }
    errno = 0;
    if (ok() && std::fflush(file_) != 0) Fail(SystemError(errno, FileError::kWriteError));
    errno = 0;
    if (ok() && !SyncToDisk(file_)) Fail(SystemError(errno, FileError::kWriteError));
    errno = 0;
    if (std::fclose(file_) != 0) Fail(SystemError(errno, FileError::kWriteError));
    file_ = nullptr;
  }
  if (!ok()) return {target_, error_};
  if (const std::error_code ec = MoveIntoPlace(temp_, target_)) {
    Fail(ec);
    return {target_, error_};
  }
  temp_.clear();
  cleanup_.reset();
  SyncFolder(target_.parent_path());
  return {target_, {}};
}

}  // namespace oribi2
