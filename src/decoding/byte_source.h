// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>
#include <vector>

namespace oribi2 {

// A byte stream read one byte at a time through a buffer: one virtual call per buffer, not per
// byte. The end is reached when a read finds no byte; a read error ends the stream as well and
// is kept in Error().
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // The next byte, or -1 when no byte is left.
  int Next() {
    if (pos_ == end_ && !Fill()) return -1;
    return *pos_++;
  }

  // Block access for readers that walk the bytes themselves: the unread bytes are Cursor() to
  // BlockEnd(); Consume(p) marks those before p as read; Fill() loads the next block once the
  // current one is used up, and is false (the end reached) when no byte is left.
  const std::uint8_t* Cursor() const { return pos_; }
  const std::uint8_t* BlockEnd() const { return end_; }
  void Consume(const std::uint8_t* p) { pos_ = p; }
  bool Fill() {
    block_offset_ += end_ - block_;
    if (!Refill()) {
      block_ = end_;
      end_reached_ = true;
      return false;
    }
    block_ = pos_;
    return true;
  }
  // The offset in the stream of `p`, a byte of the current block (or its end).
  std::int64_t OffsetOf(const std::uint8_t* p) const { return block_offset_ + (p - block_); }

  bool EndReached() const { return end_reached_; }
  // None unless reading failed; then the system's reason.
  const std::error_code& Error() const { return error_; }

 protected:
  // Points pos_ and end_ at the next bytes; false when there are none.
  virtual bool Refill() = 0;

  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::error_code error_;

 private:
  bool end_reached_ = false;
  const std::uint8_t* block_ = nullptr;
  std::int64_t block_offset_ = 0;
};

// Bytes held in memory; they must outlive the source.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

 private:
  bool Refill() override;
  std::span<const std::uint8_t> bytes_;
  bool given_ = false;
};

// A file opened read-only as raw bytes; it is never created. Anything but a regular file (a
// FIFO, socket, device or folder) is refused before it is opened.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path);
  bool IsOpen() const { return open_; }
  // Why the file could not be opened: the system's reason, or FileError::kNotRegularFile.
  const std::error_code& OpenError() const { return open_error_; }

 private:
  bool Refill() override;
  std::ifstream in_;
  std::vector<std::uint8_t> buffer_;
  bool open_ = false;
  std::error_code open_error_;
};

// An open stream such as standard input, read as raw bytes to its end; not closed here.
class StreamSource final : public ByteSource {
 public:
  explicit StreamSource(std::FILE* in);

 private:
  bool Refill() override;
  std::FILE* in_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace oribi2
