// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace oribi2 {

// A file read from its start onward while others write, rename or remove it. On Windows it is
// opened afresh for each read and shared for writing, renaming and removal: a file held open
// could be neither replaced nor removed for good, so the writer's rotation would fail.
class GrowingFile {
 public:
  GrowingFile();
  ~GrowingFile();
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;

  bool Open(const std::filesystem::path& path);
  bool IsOpen() const;
  void Close();
  // Up to `most` bytes past the offset, as many as the file holds now (0 at its end for now);
  // on Windows nothing once another file has its name.
  std::size_t Read(std::uint8_t* to, std::size_t most);
  void Seek(std::int64_t offset);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace oribi2
