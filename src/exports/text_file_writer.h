// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "exports/batch_logs.h"
#include "exports/write_result.h"

namespace oribi2 {

class InterruptCleanup;

// Writes a text file whole or not at all: lines go to a new temporary file beside the target,
// named after it (".pass.csv.k3x9q2.tmp"), which replaces the target only when Commit() finds
// every write, the flush to disk and the close succeeded. The temporary file has the
// permissions of the file it replaces from its first moment. Until the commit, and on any
// failure or interruption, an earlier file at the target is untouched and the temporary file
// is removed.
// For tests: `hook` is called right after a temporary file is made, the moment at which a
// signal could find it not yet registered for cleanup. Null for none.
void SetTempCreatedHookForTesting(void (*hook)());

class TextFileWriter {
 public:
  // The writer refuses a target that is one of `logs` (FileError::kIsBatchLog).
  TextFileWriter(std::filesystem::path target, const BatchLogs& logs);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  bool ok() const { return !error_; }
  // Why the file was not written; none while all is well.
  const std::error_code& Error() const { return error_; }
  const std::filesystem::path& Target() const { return target_; }
  // The temporary file while it exists; empty otherwise.
  const std::filesystem::path& TempPath() const { return temp_; }

  // Appends the line and CR LF; written out in large blocks.
  void WriteLine(std::string_view line);
  // For writers that build lines in place: append text (ending each line with "\r\n") to
  // Block(), then call BlockWritten().
  std::string& Block() { return block_; }
  void BlockWritten() {
    if (block_.size() >= kBlockSize) FlushBlock();
  }

  // Finishes the file and moves it into place; ok when the target now holds every line.
  WriteResult Commit();

 private:
  static constexpr std::size_t kBlockSize = 1 << 16;
  // Bytes after which the disk is set to write what has come so far, while more is made.
  static constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;

  void Fail(std::error_code reason);
  void FlushBlock();
  void CreateTemp();
  void RemoveTemp();
  void StartWriteback();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::unique_ptr<InterruptCleanup> cleanup_;
  std::FILE* file_ = nullptr;
  std::string block_;
  std::uint64_t written_ = 0;
  std::uint64_t written_back_ = 0;  // bytes handed to the disk by StartWriteback()
  std::error_code error_;
};

}  // namespace oribi2
