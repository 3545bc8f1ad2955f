// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/byte_source.h"

#include <cerrno>

#include "decoding/file_error.h"
#include "platform/standard_stream.h"


namespace oribi2 {

bool MemorySource::Refill() {
  if (given_ || bytes_.empty()) return false;
  given_ = true;
  pos_ = bytes_.data();
  end_ = bytes_.data() + bytes_.size();
  return true;
}

namespace {
constexpr std::size_t kReadChunk = 1 << 16;
}  // namespace

FileSource::FileSource(const std::filesystem::path& path) {
  // Opening a FIFO or a device could wait forever or never end; only files are logs.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    open_error_ = FileError::kNotRegularFile;
    return;
  }
  errno = 0;
  in_.open(path, std::ios::binary | std::ios::in);
  if (!in_.is_open()) {
    open_error_ = SystemError(errno, FileError::kCannotOpen);
    return;
  }
  open_ = true;
  buffer_.resize(kReadChunk);
}

bool FileSource::Refill() {
  if (!open_ || error_) return false;
  errno = 0;
  in_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(buffer_.size()));
  const auto got = static_cast<std::size_t>(in_.gcount());
  if (in_.bad()) {
    error_ = SystemError(errno, FileError::kReadError);
    return false;
  }
  if (got == 0) return false;
  pos_ = buffer_.data();
  end_ = buffer_.data() + got;
  return true;
}

StreamSource::StreamSource(std::FILE* in) : in_(in) {
  SetBinaryMode(in);
  buffer_.resize(kReadChunk);
}

bool StreamSource::Refill() {
  // A terminal's end (Ctrl+D) is seen once: a large read goes past the C library's buffer and
  // would wait for a second one.
  if (error_ || std::feof(in_)) return false;
  errno = 0;
  const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), in_);
  if (got == 0) {
    if (std::ferror(in_)) error_ = SystemError(errno, FileError::kReadError);
    return false;
  }
  pos_ = buffer_.data();
  end_ = buffer_.data() + got;
  return true;
}

}  // namespace oribi2
