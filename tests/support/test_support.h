// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "decoding/time_source.h"

namespace oribi2::testing {

// A clock that stands still at a set time and writes times as "YYYY-MM-DD hh:mm:ss" in UTC,
// so tests do not depend on the machine's zone or locale.
class FixedTimeSource : public TimeSource {
 public:
  explicit FixedTimeSource(TimePoint now = TimePoint(std::chrono::seconds(1394014530)))
      : now_(now) {}
  TimePoint Now() override { return now_; }
  std::string Format(TimePoint time) override;
  void Set(TimePoint now) { now_ = now; }
  void Advance(std::chrono::seconds s) { now_ += s; }

 private:
  TimePoint now_;
};

// A fresh empty folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The system's zone set to `zone` (a POSIX TZ text, which needs no zone database) for the
// life of the object.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone);
  ~ZoneScope();
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};

// A pipe of the system, its read end a stream for the code under test while another thread
// writes into the other end.
class Pipe {
 public:
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  std::FILE* ReadEnd() const { return read_; }
  // Writes every byte, then closes the write end: the reader meets the end.
  void WriteAllAndClose(const std::string& bytes);

 private:
  std::FILE* read_ = nullptr;
  int write_fd_ = -1;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteFile(const std::filesystem::path& path, const std::string& text);
// Lines of a file ended by CR LF; fails the test when a line lacks its CR.
std::vector<std::string> ReadCrLfLines(const std::filesystem::path& path);

}  // namespace oribi2::testing
