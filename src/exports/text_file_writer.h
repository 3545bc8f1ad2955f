#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace oribi2 {

// Writes a text file whole or not at all: lines go to a new temporary file in the target's
// folder, which replaces the target only when Commit() finds every write and the close
// succeeded. Until then, and on any failure, an earlier file at the target is untouched.
class TextFileWriter {
 public:
  // `source` is the input the file is named after; the writer refuses to replace it.
  TextFileWriter(std::filesystem::path target, const std::filesystem::path& source);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  bool ok() const { return error_.empty(); }
  // Why the file was not written, as the system says it; empty while all is well.
  const std::string& Error() const { return error_; }
  const std::filesystem::path& Target() const { return target_; }

  // Appends the line and CR LF; written out in large blocks.
  void WriteLine(std::string_view line);
  // For writers that build lines in place: append text (ending each line with "\r\n") to
  // Block(), then call BlockWritten().
  std::string& Block() { return block_; }
  void BlockWritten() {
    if (block_.size() >= kBlockSize) FlushBlock();
  }

  // Finishes the file and moves it into place. True when the target now holds every line.
  bool Commit();

 private:
  static constexpr std::size_t kBlockSize = 1 << 16;

  void Fail(std::string reason);
  void FlushBlock();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  std::string block_;
  std::string error_;
};

}  // namespace oribi2
